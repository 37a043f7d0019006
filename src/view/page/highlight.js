// Syntax colouring of the text preview for XML and Lua: a text cut into
// tokens, each [class, text], which the preview puts into spans through
// textContent, so that nothing of the text is ever read as markup. Tokens
// of every other text are the text itself.

// Longer texts are shown plain: colouring them would hold the page up.
export const maxColouredLength = 1 << 20;

const xmlPattern = /(<!--[\s\S]*?(?:-->|$))|(<!\[CDATA\[[\s\S]*?(?:\]\]>|$))|(<[?!\/]?[A-Za-z_:][\w.:-]*)|("[^"]*"|'[^']*')|(\/?>|\?>)|([A-Za-z_:][\w.:-]*)(?=\s*=)|(&[#\w]+;)/g;
const xmlClasses = ['comment', 'comment', 'tag', 'string', 'tag', 'attribute', 'entity'];

const luaKeywords = new Set(['and', 'break', 'do', 'else', 'elseif', 'end', 'false', 'for',
  'function', 'goto', 'if', 'in', 'local', 'nil', 'not', 'or', 'repeat', 'return', 'then', 'true',
  'until', 'while']);
const luaPattern = /(--\[(=*)\[[\s\S]*?(?:\]\2\]|$)|--[^\n]*)|(\[(=*)\[[\s\S]*?(?:\]\4\]|$)|"(?:\\[\s\S]|[^"\\\n])*"?|'(?:\\[\s\S]|[^'\\\n])*'?)|(\b0[xX][0-9a-fA-F]+\b|\b\d+(?:\.\d*)?(?:[eE][+-]?\d+)?\b)|([A-Za-z_]\w*)/g;

// Inside tags only: the text between them is plain.
function xmlTokens(text) {
  const tokens = [];
  let at = 0;
  let inTag = false;
  for (const match of text.matchAll(xmlPattern)) {
    const group = match.slice(1).findIndex((part) => part !== undefined);
    const kind = xmlClasses[group];
    // Strings, attribute names and the ends of tags count inside a tag;
    // elsewhere they are text.
    if ((group === 3 || group === 4 || group === 5) && !inTag) continue;
    if (match.index > at) tokens.push(['', text.slice(at, match.index)]);
    tokens.push([kind, match[0]]);
    at = match.index + match[0].length;
    if (group === 2) inTag = true;
    if (group === 4) inTag = false;
  }
  if (at < text.length) tokens.push(['', text.slice(at)]);
  return tokens;
}

function luaTokens(text) {
  const tokens = [];
  let at = 0;
  for (const match of text.matchAll(luaPattern)) {
    let kind;
    if (match[1] !== undefined) kind = 'comment';
    else if (match[3] !== undefined) kind = 'string';
    else if (match[5] !== undefined) kind = 'number';
    else if (luaKeywords.has(match[6])) kind = 'keyword';
    else continue;
    if (match.index > at) tokens.push(['', text.slice(at, match.index)]);
    tokens.push([kind, match[0]]);
    at = match.index + match[0].length;
  }
  if (at < text.length) tokens.push(['', text.slice(at)]);
  return tokens;
}

// The language of a text: by its name's extension, else by its first
// characters.
export function languageOf(name, text) {
  const lower = (name || '').toLowerCase();
  if (lower.endsWith('.lua')) return 'lua';
  if (/\.(xml|xsd|xsl|svg|fx|layout)$/.test(lower) || /^\s*</.test(text)) return 'xml';
  return 'plain';
}

export function tokens(language, text) {
  if (text.length > maxColouredLength) return [['', text]];
  if (language === 'xml') return xmlTokens(text);
  if (language === 'lua') return luaTokens(text);
  return [['', text]];
}
