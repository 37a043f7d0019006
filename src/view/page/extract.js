// Extraction from the page: what the filter shows, or the selected
// resource, into a folder the user types, written by the program as `e`
// writes it. The selection goes as `e` says it: the ticked types as -fi,
// a name filter made of patterns as -p, and what -p cannot say (the
// selected row, a filter by a part of a name) as the resources' numbers.
// While it runs the page asks, a few times a second, how far it has come
// and for the messages `e` would print.
import { getJson, postBody } from './api.js';
import { isPattern } from './name_pattern.js';

const pollEvery = 150;  // ms
// The program reads no longer body.
const maxBody = 64 * 1024;

const endings = [
  'everything asked was extracted',
  'something was left out; the messages say what',
  'the extraction stopped; the messages say why',
];

// "0-4,7,9" of ascending numbers.
export function ranges(numbers) {
  const parts = [];
  for (let i = 0; i < numbers.length;) {
    let j = i;
    while (j + 1 < numbers.length && numbers[j + 1] === numbers[j] + 1) j++;
    parts.push(i === j ? `${numbers[i]}` : `${numbers[i]}-${numbers[j]}`);
    i = j + 1;
  }
  return parts.join(',');
}

// The folder `e` would be given by default: beside the archive, named
// after it without its extension (a name that starts with its only dot
// keeps it).
export function defaultFolder(archive) {
  const dot = archive.lastIndexOf('.');
  return dot > 0 ? archive.slice(0, dot) : archive;
}

// The lines of the request's body for `what`: 'shown' (the rows the filter
// shows; `types` the names of the ticked types, `text` the name filter)
// or 'selected' (`selected`, a resource number).
export function requestBody(folder, what, { rows, types, text, selected }) {
  const lines = [`folder=${folder}`, ...types.map((type) => `type=${type}`)];
  const alternatives = text.split('|').filter((part) => part !== '');
  if (what === 'selected') {
    lines.push(`numbers=${selected}`);
  } else if (alternatives.every(isPattern)) {
    lines.push(...alternatives.map((pattern) => `pattern=${pattern}`));
  } else {
    lines.push(`numbers=${ranges([...rows].sort((a, b) => a - b))}`);
  }
  return `${lines.join('\n')}\n`;
}

export class Extraction {
  // `elements`: the dialog's parts; `current()` gives {rows, types, text,
  // selected (-1: none shown)} of the list as it stands.
  constructor(elements, archive, current) {
    this.e = elements;
    this.current = current;
    this.id = 0;
    this.next = 0;
    elements.folder.value = defaultFolder(archive);
    elements.open.addEventListener('click', () => this.open());
    elements.close.addEventListener('click', () => elements.dialog.close());
    elements.form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.start();
    });
  }

  open() {
    const { rows, selected } = this.current();
    this.e.shownCount.textContent = `${rows.length} ${rows.length === 1 ? 'resource' : 'resources'}`;
    this.e.selectedChoice.disabled = selected < 0;
    this.e.selectedNumber.textContent = selected < 0 ? 'none' : `#${selected}`;
    if (selected < 0) this.e.shownChoice.checked = true;
    this.e.dialog.showModal();
    this.e.folder.focus();
  }

  say(state, text) {
    this.e.dialog.dataset.state = state;
    this.e.status.textContent = text;
  }

  async start() {
    const list = this.current();
    const what = this.e.selectedChoice.checked ? 'selected' : 'shown';
    if (what === 'shown' && list.rows.length === 0) {
      this.say('refused', 'Nothing to extract: the filter shows no resource.');
      return;
    }
    const body = requestBody(this.e.folder.value, what, list);
    if (new TextEncoder().encode(body).length > maxBody) {
      this.say('refused', 'The selection is too scattered to send: narrow the filter, or filter by a pattern.');
      return;
    }
    this.e.messages.textContent = '';
    this.e.progress.value = 0;
    delete this.e.dialog.dataset.exit;
    this.say('starting', 'Starting…');
    this.e.start.disabled = true;
    let answer;
    try {
      answer = await postBody('/api/extract', body);
    } catch (error) {
      this.e.start.disabled = false;
      this.say('refused', String(error));
      return;
    }
    if (answer.refused !== undefined) {
      this.e.start.disabled = false;
      this.say('refused', answer.refused);
      return;
    }
    this.id = answer.id;
    this.next = 0;
    this.poll(answer.id);
  }

  async poll(id) {
    if (id !== this.id) return;
    let state;
    try {
      state = await getJson(`/api/extract?id=${id}&from=${this.next}`);
    } catch (error) {
      this.e.start.disabled = false;
      this.say('failed', String(error));
      return;
    }
    this.next = state.next;
    this.e.messages.textContent += state.messages;
    this.e.progress.max = Math.max(1, state.total);
    this.e.progress.value = state.walked;
    if (!state.done) {
      this.say('running', `Extracting into "${state.folder}": ${state.walked} of ${state.total} resources`);
      setTimeout(() => this.poll(id), pollEvery);
      return;
    }
    this.e.progress.value = this.e.progress.max;
    this.e.dialog.dataset.exit = String(state.status);
    this.say('done', `Ended with status ${state.status} in "${state.folder}": ${endings[state.status]}.`);
    this.e.start.disabled = false;
  }
}
