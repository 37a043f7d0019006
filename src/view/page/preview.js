// The preview of a resource: its text with line numbers, or its bytes in
// hexadecimal, a page of 4096 at a time.
import { getJson } from './api.js';
import { languageOf, tokens } from './highlight.js';

// Says why there is nothing to show, in place of the preview.
export function noPreview(panel, reason) {
  const p = document.createElement('p');
  p.className = 'no-preview';
  p.textContent = `No preview: ${reason}`;
  panel.replaceChildren(p);
}

export function textBlock(name, text) {
  const block = document.createElement('div');
  block.className = 'text-file';
  if (name !== null) {
    const title = document.createElement('h3');
    title.textContent = name;
    block.appendChild(title);
  }
  const lines = text.split(/\r?\n/);
  const pre = document.createElement('pre');
  pre.className = 'text';
  const numbers = document.createElement('span');
  numbers.className = 'line-numbers';
  numbers.setAttribute('aria-hidden', 'true');
  numbers.textContent = lines.map((_, i) => String(i + 1)).join('\n');
  const code = document.createElement('code');
  const language = languageOf(name, text);
  code.dataset.language = language;
  for (const [kind, part] of tokens(language, lines.join('\n'))) {
    if (kind === '') {
      code.append(part);
    } else {
      const span = document.createElement('span');
      span.className = `hl-${kind}`;
      span.textContent = part;
      code.appendChild(span);
    }
  }
  pre.append(numbers, code);
  block.appendChild(pre);
  return block;
}

// Marks line `line` (from 1) of the text block and scrolls it into view.
function markLine(block, line) {
  const pre = block.querySelector('pre.text');
  const numbers = pre.querySelector('.line-numbers');
  const count = numbers.textContent.split('\n').length;
  const height = numbers.getBoundingClientRect().height / count;
  const mark = document.createElement('div');
  mark.className = 'line-mark';
  mark.style.top = `${(line - 1) * height}px`;
  mark.style.height = `${height}px`;
  pre.appendChild(mark);
  mark.scrollIntoView({ block: 'center', inline: 'nearest' });
}

// The text of resource `row`; `at` ({part, line}) marks a line of one of
// its files and scrolls to it.
export async function showText(panel, row, at = null) {
  const answer = await getJson(`/api/text?n=${row}`);
  if (answer.kind !== 'text') return noPreview(panel, answer.reason);
  const blocks = answer.files.map((file) => textBlock(file.name, file.text));
  panel.replaceChildren(...blocks);
  if (at !== null && at.part < blocks.length) {
    markLine(blocks[at.part], at.line);
    panel.dataset.line = `${at.part}:${at.line}`;
  }
}

function hexLines(answer) {
  const lines = [];
  const bytes = answer.hex.length / 2;
  for (let at = 0; at < bytes; at += 16) {
    const count = Math.min(16, bytes - at);
    let digits = '';
    let chars = '';
    for (let i = 0; i < 16; i++) {
      if (i < count) {
        const pair = answer.hex.substr((at + i) * 2, 2);
        const code = parseInt(pair, 16);
        digits += `${pair} `;
        chars += code >= 0x20 && code < 0x7f ? String.fromCharCode(code) : '.';
      } else {
        digits += '   ';
      }
      if (i === 7) digits += ' ';
    }
    lines.push(`${(answer.offset + at).toString(16).padStart(8, '0')}  ${digits} ${chars}`);
  }
  return lines.join('\n');
}

export async function showHex(panel, row, page = 0) {
  const answer = await getJson(`/api/hex?n=${row}&page=${page}`);
  if (answer.kind !== 'hex') return noPreview(panel, answer.reason);
  const pages = Math.max(1, Math.ceil(answer.size / answer.pageSize));
  const nav = document.createElement('div');
  nav.className = 'hex-nav';
  const back = document.createElement('button');
  back.type = 'button';
  back.textContent = '◀';
  back.disabled = page === 0;
  back.addEventListener('click', () => showHex(panel, row, page - 1));
  const next = document.createElement('button');
  next.type = 'button';
  next.textContent = '▶';
  next.disabled = page + 1 >= pages;
  next.addEventListener('click', () => showHex(panel, row, page + 1));
  const where = document.createElement('span');
  where.className = 'hex-page';
  where.textContent = `Page ${page + 1} of ${pages} (${answer.size} bytes)`;
  nav.append(back, where, next);
  const pre = document.createElement('pre');
  pre.className = 'hex';
  pre.textContent = hexLines(answer);
  panel.replaceChildren(nav, pre);
}
