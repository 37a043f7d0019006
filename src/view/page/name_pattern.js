// The name patterns of `-p`, matched in the page as the program matches
// them (src/format/name_pattern.cpp): a pattern matches a whole name; `*`
// is any run inside one part of the name, `**` (or more stars) any run at
// all, `?` one character other than a separator; `/` and `\` both separate
// parts and match each other; one leading separator of the name and of the
// pattern is ignored; ASCII letters match either case, every other
// character only itself. Names here are strings, so a character is a code
// point, which is the program's UTF-8 sequence. The same automaton: each
// character moves every live step at once, so nothing backtracks.

const BYTE = 0;
const SEPARATOR = 1;
const ONE = 2;
const RUN_IN_PART = 3;
const RUN_ACROSS_PARTS = 4;

const isSeparator = (c) => c === '/' || c === '\\';
const folded = (c) => (c >= 'A' && c <= 'Z' ? c.toLowerCase() : c);

function characters(text) {
  const list = Array.from(text);
  if (list.length > 0 && isSeparator(list[0])) list.shift();
  return list;
}

export class NamePattern {
  constructor(text) {
    this.steps = [];
    const list = characters(text);
    for (let i = 0; i < list.length;) {
      const c = list[i];
      if (c === '*') {
        let end = i;
        while (end < list.length && list[end] === '*') end++;
        this.steps.push({ kind: end - i === 1 ? RUN_IN_PART : RUN_ACROSS_PARTS });
        i = end;
        continue;
      }
      if (c === '?') this.steps.push({ kind: ONE });
      else if (isSeparator(c)) this.steps.push({ kind: SEPARATOR });
      else this.steps.push({ kind: BYTE, char: folded(c) });
      i++;
    }
  }

  // A run may match nothing: the step after it is live with it.
  passRuns(active) {
    for (let p = 0; p < this.steps.length; p++) {
      const { kind } = this.steps[p];
      if (active[p] && (kind === RUN_IN_PART || kind === RUN_ACROSS_PARTS)) active[p + 1] = 1;
    }
  }

  // The step that character `c` leads to from step p, or -1.
  stepAfter(p, c) {
    const separator = isSeparator(c);
    const step = this.steps[p];
    switch (step.kind) {
      case BYTE: return step.char === folded(c) ? p + 1 : -1;
      case SEPARATOR: return separator ? p + 1 : -1;
      case ONE: return separator ? -1 : p + 1;
      case RUN_IN_PART: return separator ? -1 : p;
      default: return p;
    }
  }

  matches(name) {
    const size = this.steps.length;
    let active = new Uint8Array(size + 1);
    let next = new Uint8Array(size + 1);
    active[0] = 1;
    this.passRuns(active);
    for (const c of characters(name)) {
      next.fill(0);
      let any = false;
      for (let p = 0; p < size; p++) {
        const to = active[p] ? this.stepAfter(p, c) : -1;
        if (to < 0) continue;
        next[to] = 1;
        any = true;
      }
      if (!any) return false;
      this.passRuns(next);
      [active, next] = [next, active];
    }
    return active[size] !== 0;
  }
}

// Whether the filter's text is a pattern (it has `*` or `?`) rather than a
// part of a name to look for.
export const isPattern = (text) => /[*?]/.test(text);
