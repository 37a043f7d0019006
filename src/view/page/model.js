// The list as the program sent it (columns, one value a resource) and the
// rows the filters and the sort make of it: an array of resource numbers.

// How the chunks that hold a resource are stored, as the facts say it and
// as the list's Deflated column says it.
export const chunkWords = ['stored', 'deflated', 'both'];
export const deflatedWords = ['no', 'yes', 'partly'];

export const columns = [
  { key: 'index', title: '#', numeric: true },
  { key: 'type', title: 'Type' },
  { key: 'name', title: 'Name' },
  { key: 'stored', title: 'Stored name' },
  { key: 'size', title: 'Size', numeric: true },
  { key: 'chunks', title: 'Deflated' },
];

export class ListModel {
  constructor(list) {
    this.list = list;
    this.count = list.count;
    this.typeNames = list.types;
    // Lower-case names, made once, so that typing in the filter only compares.
    this.searchable = new Array(this.count);
    for (let i = 0; i < this.count; i++) {
      const name = list.name[i];
      const stored = list.stored[i];
      this.searchable[i] = `${name === null ? '' : name.toLowerCase()}\u0000${
        stored === null ? '' : stored.toLowerCase()}`;
    }
    this.types = new Set();  // registry indices shown; empty: every type
    this.text = '';
    this.sortKey = 'index';
    this.descending = false;
    this.rows = [];
    this.update();
  }

  // How many resources of each registry type the archive holds.
  typeCounts() {
    const counts = new Map();
    for (const type of this.list.type) counts.set(type, (counts.get(type) || 0) + 1);
    return [...counts.entries()]
      .map(([type, count]) => ({ type, name: this.typeNames[type], count }))
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  typeName(row) { return this.typeNames[this.list.type[row]]; }

  value(row, key) {
    switch (key) {
      case 'index': return row;
      case 'type': return this.typeName(row);
      case 'chunks': return this.list.chunks[row];
      default: return this.list[key][row];
    }
  }

  setTypes(types) { this.types = types; this.update(); }
  setText(text) { this.text = text.toLowerCase(); this.update(); }
  setSort(key) {
    if (this.sortKey === key) {
      this.descending = !this.descending;
    } else {
      this.sortKey = key;
      this.descending = false;
    }
    this.update();
  }

  update() {
    const rows = [];
    const { types, text } = this;
    const typeOf = this.list.type;
    for (let i = 0; i < this.count; i++) {
      if (types.size > 0 && !types.has(typeOf[i])) continue;
      if (text !== '' && !this.searchable[i].includes(text)) continue;
      rows.push(i);
    }
    this.rows = this.sorted(rows);
  }

  // Missing names go last either way; equal values keep archive order.
  sorted(rows) {
    const key = this.sortKey;
    if (key === 'index') return this.descending ? rows.reverse() : rows;
    const values = rows.map((row) => this.value(row, key));
    const order = rows.map((_, i) => i);
    const sign = this.descending ? -1 : 1;
    order.sort((a, b) => {
      const x = values[a];
      const y = values[b];
      if (x === y) return rows[a] - rows[b];
      if (x === null) return 1;
      if (y === null) return -1;
      return (x < y ? -1 : 1) * sign;
    });
    return order.map((i) => rows[i]);
  }
}
