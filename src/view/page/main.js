// The page of `morvane v`: one screen with the list of every resource, the
// type and name filters, the facts of the selected one and its preview.
import { getJson, post } from './api.js';
import { Editor } from './edit.js';
import { Extraction } from './extract.js';
import { showFacts } from './facts.js';
import { showImage } from './image_preview.js';
import { ListModel, columns, deflatedWords } from './model.js';
import { showHex, showText } from './preview.js';
import { Search } from './search.js';
import { VirtualList } from './virtual_list.js';

const $ = (id) => document.getElementById(id);

function showWarnings(lines) {
  if (lines.length === 0) return;
  const box = $('warnings');
  box.textContent = lines.join('');
  box.hidden = false;
}

function buildHead(model, onSort) {
  const head = $('list-head');
  head.replaceChildren();
  columns.forEach((column, i) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `cell c${i}`;
    button.dataset.sort = column.key;
    button.textContent = column.title;
    button.addEventListener('click', () => onSort(column.key));
    head.appendChild(button);
  });
  return () => {
    for (const button of head.children) {
      const active = button.dataset.sort === model.sortKey;
      button.classList.toggle('sorted', active);
      button.dataset.order = active ? (model.descending ? 'descending' : 'ascending') : '';
      button.setAttribute('aria-sort', button.dataset.order || 'none');
    }
  };
}

function buildTypeFilter(model, onChange) {
  const list = $('type-filter');
  list.replaceChildren();
  for (const { type, name, count } of model.typeCounts()) {
    const item = document.createElement('li');
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = String(type);
    box.checked = model.types.has(type);
    box.dataset.type = name;
    const text = document.createElement('span');
    text.className = 'type-name';
    text.textContent = name;
    const number = document.createElement('span');
    number.className = 'type-count';
    number.textContent = String(count);
    label.append(box, text, number);
    item.appendChild(label);
    list.appendChild(item);
  }
  list.addEventListener('change', () => {
    const chosen = new Set();
    for (const box of list.querySelectorAll('input:checked')) chosen.add(Number(box.value));
    onChange(chosen);
  });
}

async function start() {
  const list = await getJson('/api/list');
  document.title = `${list.archive} - Morvane`;
  $('archive-name').textContent = list.archive;
  showWarnings(list.warnings);
  const model = new ListModel(list);
  // The types whose preview is their image rather than text.
  const imageTypes = new Set(list.imageTypes);
  // The filter of -fi and -fe, as the command line gave it.
  if (list.firstTypes !== null) model.setTypes(new Set(list.firstTypes));
  // The patterns of -p, the name filter's first text.
  const filter = $('name-filter');
  if (list.firstNames.length > 0) {
    filter.value = list.firstNames.join('|');
    model.setText(filter.value);
  }
  let previewMode = 'text';
  let previewed = -1;

  const cells = (row) => row < 0 ? editor.addedCells(row) : [
    `#${row}`, model.typeName(row), list.name[row], list.stored[row], String(list.size[row]),
    deflatedWords[list.chunks[row]],
  ];
  const preview = $('preview');
  // `at` ({part, line}): the line of a search's match to open the text at.
  const openPreview = (row, at = null) => {
    previewed = row;
    preview.dataset.row = String(row);
    delete preview.dataset.shown;
    delete preview.dataset.line;
    preview.replaceChildren();  // nothing of the resource shown before stays
    let shown;
    if ((row < 0 || (at === null && previewMode === 'text')) && editor.previewStaged(preview, row)) return;
    delete preview.dataset.staged;
    if (at !== null) {
      previewMode = 'text';
      shown = showText(preview, row, at);
    } else if (previewMode === 'hex') {
      shown = showHex(preview, row);
    } else if (imageTypes.has(list.type[row])) {
      shown = showImage(preview, row);
    } else {
      shown = showText(preview, row);
    }
    shown.catch((error) => { preview.textContent = String(error); });
  };
  const select = (row) => {
    if (row < 0) return editor.showAdded($('facts'), row);
    getJson(`/api/facts?n=${row}`)
      .then((facts) => {
        if (facts.index !== view.selected) return;
        showFacts($('facts'), facts);
        editor.decorateFacts($('facts'), facts);
      })
      .catch((error) => { $('facts').textContent = String(error); });
  };
  const view = new VirtualList($('list-viewport'), $('list-spacer'), cells, select, openPreview);
  // A change shows in the rows, and in the facts of the selected one.
  const editor = new Editor(list, () => {
    refresh();
    if (view.selected !== -1) select(view.selected);
  });
  view.mark = (row) => editor.markOf(row);
  // Leaving the page or quitting with changes unsaved asks first.
  window.addEventListener('beforeunload', (event) => {
    if (editor.hasChanges()) event.preventDefault();
  });
  const markSort = buildHead(model, (key) => { model.setSort(key); refresh(); });
  const refresh = () => {
    // What is staged for adding follows the archive's own rows.
    view.setRows([...model.rows, ...editor.addedRows()]);
    markSort();
    $('count').textContent = model.rows.length === model.count
      ? `${model.count} resources`
      : `${model.rows.length} of ${model.count} resources`;
  };
  new Search({
    section: $('search'), text: $('search-text'), start: $('search-start'), cancel: $('search-cancel'),
    progress: $('search-progress'), status: $('search-status'), results: $('search-results'),
  }, (row) => list.name[row] ?? list.stored[row] ?? model.typeName(row), (row, part, line) => {
    // Selected in the list where the filters show it; its preview either way.
    if (view.positionOf(row) >= 0) view.select(row, true);
    openPreview(row, { part, line });
  });
  new Extraction({
    dialog: $('extract-dialog'), form: $('extract-form'), open: $('extract-open'), close: $('extract-close'),
    shownChoice: $('extract-shown'), shownCount: $('extract-shown-count'), selectedChoice: $('extract-selected'),
    selectedNumber: $('extract-selected-number'), folder: $('extract-folder'), start: $('extract-start'),
    progress: $('extract-progress'), status: $('extract-status'), messages: $('extract-messages'),
  }, list.archive, () => ({
    rows: model.rows, types: [...model.types].map((type) => list.types[type]), text: model.text,
    selected: view.positionOf(view.selected) >= 0 ? view.selected : -1,
  }));
  buildTypeFilter(model, (types) => { model.setTypes(types); refresh(); });
  filter.addEventListener('input', () => { model.setText(filter.value); refresh(); });
  filter.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'ArrowDown' || event.key === 'Escape') {
      event.preventDefault();
      $('list-viewport').focus();
    }
  });
  document.addEventListener('keydown', (event) => {
    // Typed into a box, `/` is a character.
    if (event.key === '/' && !document.activeElement.matches('input[type="search"], input[type="text"]')) {
      event.preventDefault();
      filter.focus();
      filter.select();
    }
  });
  $('show-text').addEventListener('click', () => {
    previewMode = 'text';
    if (previewed >= 0) openPreview(previewed);
  });
  $('show-hex').addEventListener('click', () => {
    previewMode = 'hex';
    if (previewed >= 0) openPreview(previewed);
  });
  $('quit').addEventListener('click', async () => {
    if (editor.hasChanges() && !window.confirm('Quit and lose the changes not saved?')) return;
    $('quit').disabled = true;
    try {
      await post('/api/quit');
      $('ended').hidden = false;
    } catch (error) {
      $('quit').disabled = false;
    }
  });
  refresh();
  $('list-viewport').focus();
  // When the first rows are on the screen, for the benchmark of the page.
  performance.mark('first-rows');
  document.body.dataset.ready = 'true';
}

start().catch((error) => {
  const box = $('warnings');
  box.textContent = `The list could not be read: ${error}`;
  box.hidden = false;
});
