// The search inside payloads: the program searches on every processor
// while the page asks, a few times a second, for the matches found since
// its last question and how many bytes are searched; the list of matches
// grows as they come, and a click on one opens its preview at its line.
import { getJson, post } from './api.js';

const pollEvery = 150;  // ms

export class Search {
  // `describe(row)` gives the text that names resource `row` where the
  // match is in no file of its own;
  // `onOpen(row, part, line)` is told of a click on a match.
  constructor(elements, describe, onOpen) {
    this.e = elements;
    this.describe = describe;
    this.onOpen = onOpen;
    this.id = 0;  // the search under way, 0: none
    this.count = 0;
    elements.text.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        this.start();
      }
    });
    elements.start.addEventListener('click', () => this.start());
    elements.cancel.addEventListener('click', () => this.cancel());
    elements.results.addEventListener('click', (event) => {
      const item = event.target.closest('.match');
      if (item) this.onOpen(Number(item.dataset.n), Number(item.dataset.part), Number(item.dataset.line));
    });
  }

  async start() {
    const text = this.e.text.value;
    if (text === '') return;
    this.e.results.replaceChildren();
    this.count = 0;
    this.e.status.textContent = 'Searching…';
    this.e.progress.value = 0;
    const { id } = await post(`/api/search?text=${encodeURIComponent(text)}`);
    this.id = id;
    this.e.cancel.disabled = false;
    this.poll(id);
  }

  async cancel() {
    if (this.id === 0) return;
    this.e.cancel.disabled = true;
    await post(`/api/search/cancel?id=${this.id}`);
  }

  async poll(id) {
    if (id !== this.id) return;  // a newer search took its place
    let answer;
    try {
      answer = await getJson(`/api/search?id=${id}&from=${this.count}`);
    } catch (error) {
      if (id === this.id) this.e.status.textContent = String(error);
      return;
    }
    if (id !== this.id) return;
    this.add(answer.matches);
    this.e.progress.max = Math.max(1, answer.total);
    this.e.progress.value = answer.searched;
    this.e.status.textContent = this.statusOf(answer);
    if (answer.done) {
      this.e.cancel.disabled = true;
      this.e.section.dataset.state = answer.cancelled ? 'cancelled' : 'done';
      return;
    }
    this.e.section.dataset.state = 'searching';
    setTimeout(() => this.poll(id), pollEvery);
  }

  statusOf(answer) {
    const bytes = `${answer.searched} of ${answer.total} bytes searched`;
    const found = `${this.count} ${this.count === 1 ? 'match' : 'matches'}`;
    if (answer.truncated) return `${found} (the first ${answer.limit}; the search stopped there), ${bytes}`;
    if (answer.done && answer.cancelled) return `Cancelled: ${found}, ${bytes}`;
    return `${found}, ${bytes}`;
  }

  add(matches) {
    const items = matches.map((match) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'match';
      button.dataset.n = String(match.n);
      button.dataset.part = String(match.part);
      button.dataset.line = String(match.line);
      const where = document.createElement('span');
      where.className = 'match-where';
      where.textContent = `#${match.n} ${match.file ?? this.describe(match.n)}:${match.line}`;
      const text = document.createElement('span');
      text.className = 'match-text';
      text.textContent = match.text;
      button.append(where, text);
      item.appendChild(button);
      return item;
    });
    this.e.results.append(...items);
    this.count += matches.length;
  }
}
