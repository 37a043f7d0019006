// The panel of the selected resource's facts: its entry header, memory
// figures and descriptor entry.
import { chunkWords } from './model.js';

const memoryNames = ['SlotRamRequired', 'SlotVramRequired', 'OtherRamRequired', 'OtherVramRequired'];

function hex(value, digits) { return value.toString(16).toUpperCase().padStart(digits, '0'); }

function addRow(table, label, value) {
  const row = table.insertRow();
  const head = document.createElement('th');
  head.textContent = label;
  row.appendChild(head);
  const cell = row.insertCell();
  cell.textContent = value;
  row.dataset.fact = label;
}

export function showFacts(panel, facts) {
  panel.replaceChildren();
  const table = document.createElement('table');
  table.className = 'facts-table';
  addRow(table, 'Resource', `#${facts.index}`);
  addRow(table, 'Type', facts.type);
  addRow(table, 'Name', facts.name === null ? '(none)' : facts.name);
  if (facts.stored !== null) addRow(table, 'Stored name', facts.stored);
  addRow(table, 'Offset', hex(facts.offset, 8));
  addRow(table, 'Size', String(facts.payloadSize));
  addRow(table, 'Entry size', String(facts.entrySize));
  addRow(table, 'Type id', String(facts.typeId));
  addRow(table, 'Version', String(facts.version));
  addRow(table, 'Checksum', hex(facts.checksum, 8));
  addRow(table, 'Chunks', chunkWords[facts.chunks]);
  facts.memory.forEach((value, i) => addRow(table, memoryNames[i], String(value)));
  panel.appendChild(table);
  if (facts.files) {
    const title = document.createElement('h3');
    title.textContent = `Directory ${facts.directory}: ${facts.files.length} files`;
    const files = document.createElement('table');
    files.className = 'facts-table script-files';
    for (const file of facts.files) {
      const row = files.insertRow();
      for (const text of [file.name, String(file.size), file.hash]) row.insertCell().textContent = text;
    }
    panel.append(title, files);
  }
  const heading = document.createElement('h3');
  heading.textContent = 'Descriptor entry';
  panel.appendChild(heading);
  const descriptor = document.createElement('pre');
  descriptor.className = 'descriptor';
  descriptor.textContent = facts.descriptor === null ? '(none)' : facts.descriptor;
  panel.appendChild(descriptor);
}
