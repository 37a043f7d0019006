// The list of resources, of which only the rows in view (and a few beyond)
// are in the document, so that 100,000 resources scroll as smoothly as ten:
// a spacer as tall as every row gives the scroll bar its range, and the
// row elements are reused as the view moves.

export const rowHeight = 24;
const overscan = 8;

export class VirtualList {
  // `cells(row)` gives the texts of a row's cells; `onSelect(row)` and
  // `onOpen(row)` are told of a click, a double click or Enter.
  constructor(viewport, spacer, cells, onSelect, onOpen) {
    this.viewport = viewport;
    this.spacer = spacer;
    this.cells = cells;
    this.onSelect = onSelect;
    this.onOpen = onOpen;
    this.rows = [];
    this.mark = null;  // mark(row): what a staged change does to it, or null
    this.selected = -1;  // a resource number
    this.elements = [];
    viewport.addEventListener('scroll', () => this.render());
    new ResizeObserver(() => this.render()).observe(viewport);
    viewport.addEventListener('click', (event) => {
      const element = event.target.closest('.row');
      if (element) this.select(Number(element.dataset.index));
    });
    viewport.addEventListener('dblclick', (event) => {
      const element = event.target.closest('.row');
      if (element) this.onOpen(Number(element.dataset.index));
    });
    viewport.addEventListener('keydown', (event) => this.key(event));
  }

  setRows(rows) {
    this.rows = rows;
    this.spacer.style.height = `${rows.length * rowHeight}px`;
    this.render();
  }

  positionOf(row) { return this.rows.indexOf(row); }

  select(row, reveal = false) {
    this.selected = row;
    if (reveal) this.reveal(this.positionOf(row));
    this.render();
    this.onSelect(row);
  }

  // Scrolls just enough to show the row at `position`.
  reveal(position) {
    if (position < 0) return;
    const top = position * rowHeight;
    const view = this.viewport;
    const visible = view.clientHeight;
    if (top < view.scrollTop) view.scrollTop = top;
    else if (top + rowHeight > view.scrollTop + visible) view.scrollTop = top + rowHeight - visible;
  }

  key(event) {
    const count = this.rows.length;
    if (count === 0) return;
    const page = Math.max(1, Math.floor(this.viewport.clientHeight / rowHeight) - 1);
    const current = this.positionOf(this.selected);
    let next = null;
    switch (event.key) {
      case 'ArrowDown': next = current < 0 ? 0 : Math.min(count - 1, current + 1); break;
      case 'ArrowUp': next = current < 0 ? 0 : Math.max(0, current - 1); break;
      case 'PageDown': next = Math.min(count - 1, Math.max(0, current) + page); break;
      case 'PageUp': next = Math.max(0, current - page); break;
      case 'Home': next = 0; break;
      case 'End': next = count - 1; break;
      case 'Enter':
        if (this.selected !== -1) this.onOpen(this.selected);
        event.preventDefault();
        return;
      default: return;
    }
    event.preventDefault();
    this.select(this.rows[next], true);
  }

  render() {
    const view = this.viewport;
    // The scroll position may still be that of a longer list, until the
    // browser clamps it to the new spacer: the rows are those it will show
    // then, so that a list cut short by a filter is not empty meanwhile.
    const top = Math.min(view.scrollTop, Math.max(0, this.rows.length * rowHeight - view.clientHeight));
    const last = Math.min(this.rows.length, Math.ceil((top + view.clientHeight) / rowHeight) + overscan);
    const first = Math.min(last, Math.max(0, Math.floor(top / rowHeight) - overscan));
    const wanted = last - first;
    while (this.elements.length < wanted) {
      const element = document.createElement('div');
      element.className = 'row';
      element.setAttribute('role', 'row');
      for (let i = 0; i < this.cellCount(); i++) {
        const cell = document.createElement('span');
        cell.className = `cell c${i}`;
        element.appendChild(cell);
      }
      this.spacer.appendChild(element);
      this.elements.push(element);
    }
    while (this.elements.length > wanted) this.elements.pop().remove();
    for (let i = 0; i < wanted; i++) {
      const position = first + i;
      const row = this.rows[position];
      const element = this.elements[i];
      element.style.transform = `translateY(${position * rowHeight}px)`;
      if (element.dataset.index !== String(row)) {
        element.dataset.index = String(row);
        const texts = this.cells(row);
        texts.forEach((text, c) => {
          const cell = element.children[c];
          cell.textContent = text === null ? '' : text;
          cell.classList.toggle('missing', text === null);
        });
      }
      const change = this.mark ? this.mark(row) : null;
      if (change === null) delete element.dataset.change;
      else element.dataset.change = change;
      element.classList.toggle('selected', row === this.selected);
      element.setAttribute('aria-selected', row === this.selected ? 'true' : 'false');
    }
  }

  cellCount() { return this.cells(this.rows[0] ?? 0).length; }
}
