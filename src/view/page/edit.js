// Changes of the archive, staged in the program until they are saved: a
// file dropped on a row (or chosen with Replace in its facts) replaces the
// resource, in the form `u -w` takes for its kind (a script directory one
// file at a time by its stored name, or its whole payload raw); files
// dropped beside the rows (or chosen with Add) are added, with the type
// and name asked for; Remove removes one. The rows show what is staged,
// the panel lists every change with its undo, and Save, Save as and
// Discard end them.
import { getJson } from './api.js';
import { noPreview, textBlock } from './preview.js';

const token = document.querySelector('meta[name="morvane-token"]').content;
const $ = (id) => document.getElementById(id);

// A changing request: its answer, or an error with the program's reason.
async function send(path, body = null) {
  const response = await fetch(path, {
    method: 'POST', credentials: 'same-origin', headers: { 'X-Morvane-Token': token }, body,
  });
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(answer.error || `${path}: ${response.status}`);
  return answer;
}

const imageTypes = new Set(['Texture', 'Mipmap']);
const lastPart = (name) => name.split(/[\\/]/).pop();
const hasFiles = (event) => [...(event.dataTransfer?.types || [])].includes('Files');

function button(text, data, onClick) {
  const element = document.createElement('button');
  element.type = 'button';
  element.textContent = text;
  element.dataset.edit = data;
  element.addEventListener('click', onClick);
  return element;
}

export class Editor {
  // `list` is the list as the program sent it; `onChange()` is told when
  // the rows must show other marks.
  constructor(list, onChange) {
    this.list = list;
    this.onChange = onChange;
    this.state = { changes: [], warnings: [], saving: false };
    this.marks = new Map();  // resource number -> 'changed' | 'removed'
    this.pick = null;  // what the chosen file is for
    this.file = $('edit-file');
    this.file.addEventListener('change', () => {
      const [chosen] = this.file.files;
      const pick = this.pick;
      this.file.value = '';
      if (chosen && pick) pick(chosen);
    });
    $('edit-add').addEventListener('click', () => this.choose((file) => this.add(file)));
    $('edit-save').addEventListener('click', () => this.save(null));
    $('edit-save-as').addEventListener('click', () => this.saveAs());
    $('edit-discard').addEventListener('click', () => this.run(() => send('/api/edit/discard')));
    this.watchDrops($('list-viewport'));
    const saved = sessionStorage.getItem('morvane-saved');
    if (saved !== null) {
      sessionStorage.removeItem('morvane-saved');
      this.say(saved);
    }
    getJson('/api/edit').then((state) => this.show(state)).catch((error) => this.say(String(error), true));
  }

  hasChanges() { return this.state.changes.length > 0; }
  markOf(row) { return row < 0 ? 'added' : this.marks.get(row) ?? null; }

  // The resources staged for adding, as rows of the list behind the
  // archive's own: numbered -1 - the id of their change (-1 is no row).
  addedRows() {
    return this.state.changes.filter((c) => c.kind === 'add').map((c) => -1 - c.id);
  }
  added(row) { return this.state.changes.find((c) => c.kind === 'add' && c.id === -1 - row); }
  addedCells(row) {
    const change = this.added(row);
    return change ? ['new', change.type, change.name, null, String(change.size), null] : ['', '', '', '', '', ''];
  }

  // The facts of a resource staged for adding: what it will be.
  showAdded(panel, row) {
    const change = this.added(row);
    if (!change) return;
    const text = document.createElement('p');
    text.className = 'added-facts';
    text.textContent = `Staged for adding: ${change.type} ${change.name}, from ${change.source} ` +
      `(${change.size} bytes), behind the archive's resources.`;
    panel.replaceChildren(text, button('Figures…', 'figures',
      () => this.figures(`id=${change.id}`, change.memory ?? [0, 0, 0, 0])));
  }

  // Asks for the four memory figures (decimal) of what `target` names,
  // starting from `current`.
  async figures(target, current) {
    const dialog = $('figures-dialog');
    const inputs = [...dialog.querySelectorAll('input')];
    inputs.forEach((input, i) => { input.value = String(current[i]); });
    dialog.showModal();
    const chosen = await new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue === 'set'), { once: true });
    });
    if (!chosen) return null;
    const values = inputs.map((input) => input.value.trim()).join(',');
    return this.run(() => send(`/api/edit/figures?${target}&figures=${encodeURIComponent(values)}`));
  }

  say(text, error = false) {
    const status = $('edit-status');
    status.textContent = text;
    status.classList.toggle('error', error);
  }

  // Runs one request and shows the state it answers with.
  async run(request) {
    try {
      const answer = await request();
      this.show(answer.state);
      this.say(answer.message);
      return answer;
    } catch (error) {
      this.say(error.message, true);
      return null;
    }
  }

  choose(then) {
    this.pick = then;
    this.file.click();
  }

  watchDrops(viewport) {
    viewport.addEventListener('dragover', (event) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    });
    viewport.addEventListener('drop', async (event) => {
      if (!event.dataTransfer?.files?.length) return;
      event.preventDefault();
      const files = [...event.dataTransfer.files];
      const row = event.target.closest?.('.row');
      if (row) return this.replaceDropped(Number(row.dataset.index), files[0]);
      for (const file of files) await this.add(file);
    });
  }

  // A script directory takes the file whose stored name ends in the
  // dropped file's name; any other resource the file whole.
  replaceDropped(row, file) {
    const names = this.list.script[row];
    if (names === null) return this.replace(row, file);
    const stored = names.slice(1).find((name) => name === file.name || lastPart(name) === file.name);
    if (stored === undefined) {
      this.say(`${file.name} is none of the files of #${row} (${names.slice(1).map(lastPart).join(', ')}); ` +
        'drop a file under one of their names, or use Replace raw.', true);
      return null;
    }
    return this.replace(row, file, { file: stored });
  }

  replace(row, file, { file: stored = null, raw = false } = {}) {
    let path = `/api/edit/upload/replace?n=${row}&source=${encodeURIComponent(file.name)}`;
    if (stored !== null) path += `&file=${encodeURIComponent(stored)}`;
    if (raw) path += '&raw=1';
    this.say(`Staging ${file.name}…`);
    return this.run(() => send(path, file));
  }

  // Asks for the type and name of the resource `file` adds.
  async add(file) {
    const dialog = $('add-dialog');
    const type = $('add-type');
    if (type.options.length === 0) {
      for (const name of [...this.list.types].sort()) if (name !== 'Script') type.add(new Option(name, name));
    }
    $('add-file').textContent = file.name;
    $('add-name').value = file.name;
    dialog.showModal();
    const chosen = await new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue === 'add'), { once: true });
    });
    if (!chosen) return null;
    const path = `/api/edit/upload/add?type=${encodeURIComponent(type.value)}` +
      `&name=${encodeURIComponent($('add-name').value)}&source=${encodeURIComponent(file.name)}`;
    this.say(`Staging ${file.name}…`);
    return this.run(() => send(path, file));
  }

  async saveAs() {
    const dialog = $('save-as-dialog');
    $('save-as-path').value = '';
    dialog.showModal();
    const chosen = await new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue === 'save'), { once: true });
    });
    if (chosen) await this.save($('save-as-path').value);
  }

  async save(as) {
    if (this.state.warnings.length > 0 &&
        !window.confirm(`Before saving:\n${this.state.warnings.join('\n')}\n\nSave anyway?`)) return;
    this.say('Saving…');
    const answer = await this.run(() => send(as === null ? '/api/edit/save'
      : `/api/edit/save?as=${encodeURIComponent(as)}`));
    if (answer === null) return;
    // The page shows the saved archive as the program reads it now.
    sessionStorage.setItem('morvane-saved', answer.message);
    window.location.reload();
  }

  show(state) {
    this.state = state;
    this.marks = new Map();
    for (const change of state.changes) {
      if (change.kind === 'remove') this.marks.set(change.n, 'removed');
      else if (change.kind !== 'add' && this.marks.get(change.n) !== 'removed') this.marks.set(change.n, 'changed');
    }
    const list = $('change-list');
    list.replaceChildren(...state.changes.map((change) => {
      const item = document.createElement('li');
      item.className = 'change';
      item.dataset.kind = change.kind;
      item.dataset.id = String(change.id);
      const what = document.createElement('span');
      what.className = 'change-what';
      const target = change.kind === 'add' ? `${change.type} ${change.name}`
        : `#${change.n}${change.file ? ` ${change.file}` : ''}${change.raw ? ' (raw)' : ''}`;
      const verb = { replace: 'Replace', add: 'Add', remove: 'Remove', figures: 'Figures of' }[change.kind];
      const figures = change.memory === null ? '' : ` (figures ${change.memory.join(' ')})`;
      what.textContent = change.kind === 'remove' ? `${verb} ${target}`
        : change.kind === 'figures' ? `${verb} ${target}: ${change.memory.join(' ')}`
          : `${verb} ${target} ← ${change.source} (${change.size} bytes)${change.kind === 'add' ? figures : ''}`;
      item.append(what, button('Undo', 'undo', () => this.run(() => send(`/api/edit/undo?id=${change.id}`))));
      return item;
    }));
    const warnings = $('change-warnings');
    warnings.replaceChildren(...state.warnings.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    const none = state.changes.length === 0;
    $('changes').dataset.count = String(state.changes.length);
    for (const id of ['edit-save', 'edit-save-as', 'edit-discard']) $(id).disabled = none || state.saving;
    this.onChange();
  }

  // The buttons that change the resource whose facts are shown.
  decorateFacts(panel, facts) {
    const row = facts.index;
    const actions = document.createElement('div');
    actions.className = 'edit-actions';
    if (facts.files) {
      actions.append(button('Replace raw…', 'replace-raw',
        () => this.choose((file) => this.replace(row, file, { raw: true }))));
      facts.files.forEach(({ name }, i) => actions.append(button(`Replace ${lastPart(name)}…`,
        `replace-file-${i}`, () => this.choose((file) => this.replace(row, file, { file: name })))));
    } else {
      actions.append(button('Replace…', 'replace', () => this.choose((file) => this.replace(row, file))));
    }
    actions.append(button('Figures…', 'figures', () => this.figures(`n=${row}`, facts.memory)));
    // Beside the figures, what a staged change says of them.
    const notes = this.state.changes.filter((c) => c.n === row && c.figuresNote).map((c) => c.figuresNote);
    const last = panel.querySelector('tr[data-fact="OtherVramRequired"]');
    if (notes.length > 0 && last) {
      const line = last.parentNode.insertRow(last.sectionRowIndex + 1);
      line.className = 'figures-note';
      line.dataset.fact = 'figures-note';
      const cell = line.insertCell();
      cell.colSpan = 2;
      cell.textContent = notes.join(' ');
    }
    actions.append(button('Remove', 'remove', () => this.run(() => send(`/api/edit/remove?n=${row}`))));
    panel.prepend(actions);
  }

  // What change `change` stages for `row`: its image for a texture or
  // mipmap, its text, or why neither shows.
  async stagedBlock(change, row) {
    const type = change.kind === 'add' ? change.type : this.list.types[this.list.type[row]];
    const note = (text) => {
      const p = document.createElement('p');
      p.className = 'no-preview';
      p.textContent = `Staged: ${change.source}, ${change.size} bytes. ${text}`;
      return p;
    };
    if (imageTypes.has(type) && change.kind === 'replace') {
      const response = await fetch(`/api/edit/image?id=${change.id}`, { credentials: 'same-origin', cache: 'no-store' });
      if (!response.ok) throw new Error(`/api/edit/image: ${response.status}`);
      if (!(response.headers.get('content-type') || '').startsWith('image/png')) {
        return note(`No preview: ${(await response.json()).reason}`);
      }
      const image = document.createElement('img');
      image.id = 'staged-texture';
      image.alt = `Staged: ${change.source}`;
      image.src = URL.createObjectURL(await response.blob());
      await image.decode();
      const block = document.createElement('div');
      block.className = 'staged-image';
      const title = document.createElement('h3');
      title.textContent = `Staged: ${change.source}, its largest level`;
      block.append(title, image);
      return block;
    }
    const answer = await getJson(`/api/edit/text?id=${change.id}`);
    if (answer.kind === 'text') return textBlock(`Staged: ${answer.files[0].name}`, answer.files[0].text);
    return note(`No preview: ${answer.reason}`);
  }

  // Shows what is staged for `row` in place of its stored content; false
  // when nothing is.
  previewStaged(panel, row) {
    const changes = row < 0 ? [this.added(row)].filter(Boolean)
      : this.state.changes.filter((c) => (c.kind === 'replace' || c.kind === 'remove') && c.n === row);
    if (changes.length === 0) return false;
    if (changes.some((c) => c.kind === 'remove')) {
      noPreview(panel, 'It is staged for removal.');
      panel.dataset.staged = 'removed';
      return true;
    }
    panel.dataset.staged = 'changed';
    Promise.all(changes.map((change) => this.stagedBlock(change, row)))
      .then((blocks) => panel.replaceChildren(...blocks))
      .catch((error) => noPreview(panel, String(error)));
    return true;
  }
}
