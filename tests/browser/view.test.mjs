// The page `morvane v` serves, driven in Debian's chromium the way a person
// uses it, and the door it opens checked with a plain HTTP client.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { tmpdir } from 'node:os';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { binary, cleanUp, expectedPixels, launchBrowser, openPage as openPageIn, quit, request,
  shownPixels, startView, testArchives } from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => {
  cleanUp();
  await browser?.close();
});

// The resources as `l` lists them: type, offset and size of each.
function listing(archive, options = []) {
  let text;
  try {
    text = execFileSync(binary, ['l', ...options, archive], { encoding: 'utf8' });
  } catch (failed) {
    text = failed.stdout;  // a damaged archive ends with status 1
  }
  return [...text.matchAll(/Resource: (\S+)\nOffset: ([0-9A-F]{8})\nSize: (\d+)/g)]
    .map((m) => ({ type: m[1], offset: m[2], size: m[3] }));
}

// The texts of the rows in the document, top to bottom.
function shownRows(page) {
  return page.$$eval('#list-viewport .row', (rows) => rows.map((row) =>
    [...row.children].map((cell) => cell.textContent)));
}

const openPage = (view) => openPageIn(browser, view);

describe('the page of an archive of every kind', () => {
  it('lists what l lists, filters, sorts, shows facts and previews, and quits with 0', async () => {
    const archive = path.join(testArchives(), 'every_type.sds');
    const view = await startView(archive);
    const { page, errors } = await openPage(view);

    // The token left the address bar for a cookie.
    assert.equal(new URL(page.url()).search, '');
    assert.equal(await page.textContent('#archive-name'), 'every_type.sds');

    const expected = listing(archive);
    assert.equal(expected.length, 8);
    const rows = await shownRows(page);
    assert.deepEqual(rows.map((r) => [r[0], r[1], r[4]]),
      expected.map((e, i) => [`#${i}`, e.type, e.size]));
    assert.deepEqual(rows.map((r) => [r[2], r[3]]), [
      ['tex.dds', ''], ['tex.dds', ''], ['wind', 'sfx/ambient/wind'],
      ['harbour', 'streams/harbour_01'], ['', ''], ['startup', 'config/startup.bin'],
      ['tables/one', ''], ['', '']]);
    assert.ok(rows.every((r) => r[5] === 'yes'), 'every chunk is deflated');
    assert.equal(await page.textContent('#count'), '8 resources');

    // The type filter: one of each type, and the list shows what it counts.
    const counts = await page.$$eval('#type-filter label', (labels) => labels.map((label) =>
      [label.querySelector('.type-name').textContent, label.querySelector('.type-count').textContent]));
    assert.deepEqual(counts, ['AudioSectors', 'MemFile', 'Mipmap', 'Script', 'Sound', 'Table',
      'Texture', 'XML'].map((name) => [name, '1']));
    await page.check('input[data-type="Texture"]');
    await page.check('input[data-type="Sound"]');
    assert.deepEqual((await shownRows(page)).map((r) => r[0]), ['#0', '#2']);
    assert.equal(await page.textContent('#count'), '2 of 8 resources');
    await page.uncheck('input[data-type="Texture"]');
    await page.uncheck('input[data-type="Sound"]');

    // The name filter matches names and stored names, in any case; / goes there.
    await page.click('#list-viewport');
    await page.keyboard.press('/');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'name-filter');
    await page.keyboard.type('HARBOUR_01');
    assert.deepEqual((await shownRows(page)).map((r) => r[0]), ['#3']);
    await page.fill('#name-filter', 'tex');
    assert.deepEqual((await shownRows(page)).map((r) => r[0]), ['#0', '#1']);
    assert.equal(await page.textContent('#count'), '2 of 8 resources');
    await page.fill('#name-filter', '');

    // Sorting by size, both ways; by name, with the nameless last.
    const sizes = expected.map((e) => Number(e.size));
    await page.click('#list-head [data-sort="size"]');
    assert.deepEqual((await shownRows(page)).map((r) => Number(r[4])), [...sizes].sort((a, b) => a - b));
    await page.click('#list-head [data-sort="size"]');
    assert.deepEqual((await shownRows(page)).map((r) => Number(r[4])), [...sizes].sort((a, b) => b - a));
    await page.click('#list-head [data-sort="name"]');
    assert.deepEqual((await shownRows(page)).map((r) => r[0]),
      ['#3', '#5', '#6', '#0', '#1', '#2', '#4', '#7']);
    await page.click('#list-head [data-sort="index"]');

    // The facts of the selected resource: its entry header and figures.
    await page.click('#list-viewport .row[data-index="6"]');
    await page.waitForSelector('#facts tr[data-fact="SlotRamRequired"]');
    const fact = (name) => page.textContent(`#facts tr[data-fact="${name}"] td`);
    assert.equal(await fact('Resource'), '#6');
    assert.equal(await fact('Type'), 'Table');
    assert.equal(await fact('Offset'), expected[6].offset);
    assert.equal(await fact('Size'), expected[6].size);
    assert.equal(await fact('SlotRamRequired'), '7');
    assert.equal(await fact('Chunks'), 'deflated');
    assert.match(await page.textContent('#facts .descriptor'), /tables\/one/);

    // The keyboard moves the selection; Enter opens the preview.
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() =>
      document.querySelector('#facts tr[data-fact="Resource"] td')?.textContent === '#7');
    assert.equal(await page.getAttribute('.row.selected', 'data-index'), '7');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview code');
    assert.equal(await page.textContent('#preview code'), '<a b="1"/>');
    assert.equal(await page.textContent('#preview .line-numbers'), '1');
    const coloured = (selector) => page.$$eval(selector, (spans) =>
      spans.map((span) => [span.className, span.textContent]));
    assert.deepEqual(await coloured('#preview code span'), [['hl-tag', '<a'],
      ['hl-attribute', 'b'], ['hl-string', '"1"'], ['hl-tag', '/>']]);

    // A script's files, each with its name, size and hash words as l lists them.
    await page.click('#list-viewport .row[data-index="4"]');
    await page.waitForSelector('#facts .script-files');
    assert.deepEqual(await page.$$eval('#facts .script-files tr', (rows) => rows.map((row) =>
      [...row.cells].map((cell) => cell.textContent))), [
      ['scripts/city/main.lua', '13', '00000001 00000002 00000003 00000004', 'Download'],
      ['scripts/city/util.lua', '9', '00000005 00000006 00000007 00000008', 'Download']]);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#preview .text-file').length === 2);
    assert.deepEqual(await page.$$eval('#preview .text-file', (files) => files.map((f) =>
      [f.querySelector('h3').textContent, f.querySelector('code').textContent])),
    [['scripts/city/main.lua', "print('main')"], ['scripts/city/util.lua', 'return {}']]);
    assert.deepEqual(await coloured('#preview code span'), [['hl-string', "'main'"],
      ['hl-keyword', 'return']]);

    // The texture's image, its levels to choose from.
    await page.click('#list-viewport .row[data-index="0"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview[data-shown="0-off"]');
    assert.equal(await page.textContent('#preview .image-facts'), 'DXT1, 32 × 32, 6 levels');
    // The picture of the page in docs/view.md, taken where the run asks for it.
    if (process.env.MORVANE_SCREENSHOT) {
      await page.setViewportSize({ width: 1280, height: 740 });
      await page.waitForSelector('#facts tr[data-fact="Resource"] td:text-is("#0")');
      await page.screenshot({ path: process.env.MORVANE_SCREENSHOT });
      await page.setViewportSize({ width: 1400, height: 800 });
    }

    // A sound has no text, but its bytes page by page.
    await page.click('#list-viewport .row[data-index="2"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview .no-preview');
    await page.click('#show-hex');
    await page.waitForSelector('#preview pre.hex');
    const hex = await page.textContent('#preview pre.hex');
    // The stored name's length byte, then the name.
    assert.match(hex, /^00000000  10 73 66 78 2f 61 6d 62  69 65 6e 74 2f 77 69 6e  \.sfx\/ambient\/win\n/);
    assert.match(await page.textContent('#preview .hex-page'), /Page 1 of 1 \(35 bytes\)/);

    const ended = await quit(page, view);
    assert.equal(ended.code, 0);
    assert.match(ended.output, /Stopped serving/);
    assert.deepEqual(errors, []);
    await page.close();
  });
});


describe('the preview of textures', () => {
  it('shows each level as the program decodes it, with alpha off or on, zoomed', async () => {
    const view = await startView(path.join(testArchives(), 'textures.sds'));
    const { page, errors } = await openPage(view);
    const open = async (n) => {
      await page.click(`#list-viewport .row[data-index="${n}"]`);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`#preview[data-row="${n}"] > :is(.image-facts, .no-preview)`);
    };
    const shown = (what) => page.waitForSelector(`#preview[data-shown="${what}"]`);
    const sizes = [[16, 8], [8, 8], [8, 8], [5, 3]];
    for (const [n, format] of ['DXT1', 'DXT5', 'ATI2', 'A8R8G8B8'].entries()) {
      await open(n);
      await shown('0-off');
      assert.match(await page.textContent('#preview .image-facts'), new RegExp(`^${format}, `));
      const image = await shownPixels(page);
      assert.deepEqual([image.width, image.height], sizes[n], format);
      assert.deepEqual(image.pixels, expectedPixels(n, 0, 'off'), format);
    }

    // The levels below, as the choice offers them.
    await open(0);
    await shown('0-off');
    assert.deepEqual(await page.$$eval('#mip-level option', (options) =>
      options.map((o) => o.textContent)), ['0: 16 × 8', '1: 8 × 4', '2: 4 × 2', '3: 2 × 1', '4: 1 × 1']);
    await page.selectOption('#mip-level', '2');
    await shown('2-off');
    assert.deepEqual((await shownPixels(page)).pixels, expectedPixels(0, 2, 'off'));

    // Alpha on: the alpha the image holds (the canvas keeps colours
    // premultiplied, so only alpha compares exactly).
    await open(3);
    await shown('0-off');
    await page.check('#alpha');
    await shown('0-on');
    const alphaOf = (pixels) => pixels.filter((_, i) => i % 4 === 3);
    const withAlpha = alphaOf((await shownPixels(page)).pixels);
    assert.deepEqual(withAlpha, alphaOf(expectedPixels(3, 0, 'on')));
    assert.ok(withAlpha.some((a) => a < 255), 'the image has alpha to show');

    // Zoom scales what the screen shows, pixel for pixel.
    await page.selectOption('#zoom', '4');
    assert.deepEqual(await page.$eval('#texture', (i) => [i.clientWidth, i.clientHeight]), [20, 12]);

    // No preview, with the reason, for a cut image and a format not decoded.
    await open(4);
    assert.match(await page.textContent('#preview .no-preview'), /^No preview: Its image is damaged: /);
    await open(5);
    assert.equal(await page.textContent('#preview .no-preview'),
      'No preview: Its format DXT2 cannot be decoded here.');

    assert.equal((await quit(page, view)).code, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('downloads', () => {
  it('save each resource as e writes it, a script file on its own, and a texture as PNG', async () => {
    const archive = path.join(testArchives(), 'every_type.sds');
    const folder = fs.mkdtempSync(path.join(tmpdir(), 'morvane-download-'));
    try {
      execFileSync(binary, ['e', '-o', path.join(folder, 'e'), archive]);
      execFileSync(binary, ['e', '-r', '-o', path.join(folder, 'raw'), archive]);
      const view = await startView(archive);
      const { page, errors } = await openPage(view);
      const save = async (n, link) => {
        await page.click(`#list-viewport .row[data-index="${n}"]`);
        await page.waitForSelector(`#facts tr[data-fact="Resource"] td:text-is("#${n}")`);
        const [download] = await Promise.all([page.waitForEvent('download'),
          page.click(`#facts a[data-download="${link}"]`)]);
        return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
      };
      // Resource, link, the file e (or e -r) writes.
      for (const [n, link, written] of [[0, 'file', 'e/tex.dds'], [1, 'file', 'e/MIP_tex.dds'],
        [2, 'file', 'e/wind.fsb'], [3, 'file', 'e/harbour_01'], [4, 'file', 'raw/Script_0.bin'],
        [4, 'script-file-0', 'e/main.lua'], [4, 'script-file-1', 'e/util.lua'],
        [5, 'file', 'e/startup.bin'], [6, 'file', 'e/Table_0.bin'], [7, 'file', 'e/XML_0.bin']]) {
        const saved = await save(n, link);
        assert.equal(saved.name, path.basename(written), `#${n} ${link}`);
        assert.deepEqual(saved.bytes, fs.readFileSync(path.join(folder, written)), `#${n} ${link}`);
      }
      // A mipmap that is no image has no PNG to give.
      await page.click('#list-viewport .row[data-index="1"]');
      await page.waitForSelector('#facts a[data-download="png"]');
      const png = await request({ port: view.port, path: '/api/download?n=1&form=png',
        headers: { Host: `127.0.0.1:${view.port}`, Cookie: `morvane-${view.port}=${view.token}` } });
      assert.equal(png.status, 404);
      assert.match(png.body, /^Its image has no valid DDS header: /);
      assert.equal((await quit(page, view)).code, 0);
      assert.deepEqual(errors, []);
      await page.close();

      // The PNG of a texture: its largest level, alpha kept.
      const textures = await startView(path.join(testArchives(), 'textures.sds'));
      const opened = await openPage(textures);
      await opened.page.click('#list-viewport .row[data-index="0"]');
      const [download] = await Promise.all([opened.page.waitForEvent('download'),
        opened.page.click('#facts a[data-download="png"]')]);
      assert.equal(download.suggestedFilename(), 'dxt1.png');
      const bytes = fs.readFileSync(await download.path());
      assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [16, 8]);
      // What the page decodes of it is the level the program decodes.
      const pixels = await opened.page.evaluate(async (address) => {
        const image = new Image();
        image.src = address;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return [...context.getImageData(0, 0, canvas.width, canvas.height).data];
      }, `data:image/png;base64,${bytes.toString('base64')}`);
      const alpha = (values) => values.filter((_, i) => i % 4 === 3);
      assert.deepEqual(alpha(pixels), alpha(expectedPixels(0, 0, 'on')));
      assert.equal((await quit(opened.page, textures)).code, 0);
      assert.deepEqual(opened.errors, []);
      await opened.page.close();
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

// The cases of the program's own table of name patterns
// (src/format/name_pattern_test.cpp), read from its source: the pattern,
// the name and whether it matches. Texts that are not valid UTF-8 cannot be
// names in the page (the list carries them replaced) and are left out.
function patternCases() {
  const source = fs.readFileSync(path.resolve(path.dirname(new URL(import.meta.url).pathname),
    '../../src/format/name_pattern_test.cpp'), 'utf8');
  const table = source.slice(source.indexOf('MatchesWholeNamesByTheRulesOfEachSign'));
  const body = table.slice(0, table.indexOf('};'));
  const literal = '"((?:[^"\\\\]|\\\\.)*)"';
  const line = new RegExp(`\\{${literal}, ${literal}, (true|false)\\}`, 'g');
  const text = (escaped) => {
    const bytes = [];
    for (let i = 0; i < escaped.length; i++) {
      if (escaped[i] !== '\\') {
        bytes.push(...Buffer.from(escaped[i]));
      } else if (escaped[i + 1] === 'x') {
        bytes.push(parseInt(escaped.substr(i + 2, 2), 16));
        i += 3;
      } else {
        bytes.push(escaped.charCodeAt(++i));
      }
    }
    const decoded = Buffer.from(bytes).toString('utf8');
    return Buffer.from(decoded).equals(Buffer.from(bytes)) ? decoded : null;
  };
  return [...body.matchAll(line)].map((m) => [text(m[1]), text(m[2]), m[3] === 'true'])
    .filter(([pattern, name]) => pattern !== null && name !== null);
}

describe('name patterns', () => {
  it('match in the page as -p matches, and -p of v gives the first filter', async () => {
    const cases = patternCases();
    assert.ok(cases.length >= 50, `${cases.length} cases read`);
    const archive = path.join(testArchives(), 'every_type.sds');
    const view = await startView(archive, ['-p', '**.dds', '-p', 'SFX/*/w?nd']);
    const { page, errors } = await openPage(view);
    const failed = await page.evaluate(async (table) => {
      const { NamePattern } = await import('/name_pattern.js');
      return table.filter(([pattern, name, matches]) =>
        new NamePattern(pattern).matches(name) !== matches);
    }, cases);
    assert.deepEqual(failed, []);

    // The patterns of -p in the box, and the rows l -p lists.
    const selected = (options) => listing(archive, options).map((e) => e.offset);
    const offsets = listing(archive).map((e) => e.offset);
    const shownOffsets = async () => (await shownRows(page)).map((r) => offsets[Number(r[0].slice(1))]);
    assert.equal(await page.inputValue('#name-filter'), '**.dds|SFX/*/w?nd');
    assert.deepEqual(await shownOffsets(), selected(['-p', '**.dds', '-p', 'SFX/*/w?nd']));
    assert.equal(await page.textContent('#count'), '3 of 8 resources');
    // Typed: a pattern matches whole names, stored names or a script's
    // names, as l -p selects.
    for (const pattern of ['*', '**', '**util.lua', 'scripts/cit?',
      '\\STREAMS\\harbour_0?', 'tables/*', 'tables/?ne', '*.dds']) {
      await page.fill('#name-filter', pattern);
      assert.deepEqual(await shownOffsets(), selected(['-p', pattern]), pattern);
    }
    // Without * or ? it is a part of a name; | parts are alternatives.
    await page.fill('#name-filter', 'TABLES\\|wind');
    assert.deepEqual((await shownRows(page)).map((r) => r[0]), ['#2', '#6']);
    assert.equal((await quit(page, view)).code, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the search inside payloads', () => {
  // The matches on the page, in the order of resource and line.
  const shownMatches = (page) => page.$$eval('#search-results .match', (items) => items.map((item) =>
    [Number(item.dataset.n), item.querySelector('.match-where').textContent,
      item.querySelector('.match-text').textContent])
    .sort((a, b) => a[0] - b[0] || a[1].localeCompare(b[1], 'en', { numeric: true })));

  it('shows the lines of every text that holds it, with progress, and opens one at its line', async () => {
    const view = await startView(path.join(testArchives(), 'search.sds'));
    const { page, errors } = await openPage(view);
    await page.fill('#search-text', 'GATE');
    await page.press('#search-text', 'Enter');
    await page.waitForSelector('#search[data-state="done"]');
    // Neither the texture's image nor the table that is no UTF-8.
    assert.deepEqual(await shownMatches(page), [
      [1, '#1 scripts/harbour/main.lua:250', '  open_gate("north")'],
      [3, '#3 harbour/gates.xml:1', '<gates>'],
      [3, '#3 harbour/gates.xml:2', '  <Gate name="north"/>'],
      [3, '#3 harbour/gates.xml:3', '</gates>']]);
    const status = await page.textContent('#search-status');
    const bytes = status.match(/^4 matches, (\d+) of (\d+) bytes searched$/);
    assert.ok(bytes && bytes[1] === bytes[2] && Number(bytes[1]) > 3000, status);
    assert.equal(await page.$eval('#search-progress', (bar) => bar.value === bar.max), true);
    assert.equal(await page.isDisabled('#search-cancel'), true);

    await page.click('#search-results .match[data-n="1"]');
    await page.waitForSelector('#preview[data-line="1:250"] .line-mark');
    assert.equal(await page.getAttribute('.row.selected', 'data-index'), '1');
    const lines = (await page.$$eval('#preview .text-file code', (codes) => codes.map((c) => c.textContent)))[1]
      .split('\n');
    assert.equal(lines[249], '  open_gate("north")');
    // The marked line is on the screen, inside the preview, where line 250 is.
    const [mark, panel, code] = await Promise.all(['#preview .line-mark', '#preview',
      '#preview .text-file:nth-child(2) .line-numbers'].map((selector) => page.$eval(selector, (element) => {
      const box = element.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, height: box.height };
    })));
    assert.ok(mark.top >= panel.top && mark.bottom <= panel.bottom, JSON.stringify({ mark, panel }));
    assert.ok(Math.abs(mark.top - (code.top + 249 * code.height / lines.length)) < 1,
      JSON.stringify({ mark, code }));

    // A new search replaces the matches of the one before.
    await page.fill('#search-text', 'return');
    await page.click('#search-start');
    await page.waitForFunction(() => document.querySelector('#search').dataset.state === 'done' &&
      document.querySelectorAll('#search-results .match').length === 1);
    assert.deepEqual(await shownMatches(page), [[1, '#1 scripts/harbour/util.lua:1', 'return {}']]);
    await page.click('#search-results .match');
    await page.waitForSelector('#preview[data-line="0:1"] .line-mark');
    assert.equal((await quit(page, view)).code, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('ends when cancelled, saying how far it came', async () => {
    const view = await startView(path.join(testArchives(), 'many.sds'));
    const { page, errors } = await openPage(view);
    await page.fill('#search-text', 'no such text');
    await page.press('#search-text', 'Enter');
    await page.waitForSelector('#search-cancel:not([disabled])');
    await page.click('#search-cancel');
    await page.waitForSelector('#search[data-state="cancelled"]');
    const status = await page.textContent('#search-status');
    const bytes = status.match(/^Cancelled: 0 matches, (\d+) of (\d+) bytes searched$/);
    assert.ok(bytes && Number(bytes[1]) < Number(bytes[2]), status);
    assert.equal(await page.$$eval('#search-results .match', (items) => items.length), 0);
    assert.equal((await quit(page, view)).code, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('a list of 100,000 resources', () => {
  it('keeps only the rows in view in the document', async () => {
    const view = await startView(path.join(testArchives(), 'many.sds'));
    const { page, errors } = await openPage(view);
    assert.equal(await page.textContent('#count'), '100000 resources');
    const rowsInDocument = () => page.$$eval('#list-viewport .row', (rows) => rows.length);
    assert.ok(await rowsInDocument() < 100, 'rows in the document');
    await page.$eval('#list-viewport', (viewport) => { viewport.scrollTop = viewport.scrollHeight; });
    await page.waitForSelector('#list-viewport .row[data-index="99999"]');
    assert.ok(await rowsInDocument() < 100);
    await page.keyboard.press('Home');
    await page.click('#list-viewport .row[data-index="0"]');
    await page.keyboard.press('End');
    await page.waitForSelector('.row.selected[data-index="99999"]');
    await page.fill('#name-filter', 'r4242.');
    assert.equal(await page.textContent('#count'), '1 of 100000 resources');
    assert.deepEqual((await shownRows(page)).map((r) => r[2]), ['/many/r4242.xml']);
    assert.equal((await quit(page, view)).code, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the first filter of -fi and -fe', () => {
  it('checks the types the command line names', async () => {
    const archive = path.join(testArchives(), 'every_type.sds');
    for (const [options, rows] of [[['-fi', 'Texture', '-fi', 'Sound'], ['#0', '#2']],
      [['-fe', 'XML', '-fe', 'Script'], ['#0', '#1', '#2', '#3', '#5', '#6']]]) {
      const view = await startView(archive, options);
      const { page } = await openPage(view);
      assert.deepEqual((await shownRows(page)).map((r) => r[0]), rows, options.join(' '));
      assert.equal(await page.textContent('#count'), `${rows.length} of 8 resources`);
      assert.equal(await page.isChecked('input[data-type="XML"]'), false);
      assert.equal(await page.isChecked('input[data-type="Texture"]'), true);
      // Taken off, every type shows again.
      for (const box of await page.$$('#type-filter input:checked')) await box.uncheck();
      assert.equal(await page.textContent('#count'), '8 resources');
      assert.equal((await quit(page, view)).code, 0);
      await page.close();
    }
  });
});

describe('names and texts that would be markup', () => {
  it('are shown as text and run nothing', async () => {
    const view = await startView(path.join(testArchives(), 'hostile.sds'));
    const { page, errors } = await openPage(view);
    const title = await page.title();
    assert.deepEqual((await shownRows(page)).map((r) => r[2]), [
      '<img src=x onerror="document.title=\'owned\'">',
      "</span><script>document.title='owned'</script>",
      '../../../../etc/passwd',
      'bad \ufffd\ufffd name',
    ]);
    await page.click('#list-viewport .row[data-index="1"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview code');
    assert.equal(await page.textContent('#preview code'),
      '<script>document.title=\'owned\'</script><b onclick="x()">');
    await page.waitForSelector('#facts .descriptor');
    assert.equal(await page.$$eval('#list-viewport img, #preview b, #facts script', (found) => found.length), 0);
    assert.equal(await page.title(), title);
    assert.equal((await quit(page, view)).code, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('a damaged archive', () => {
  it('shows what l lists up to the damage with its warning, and ends with 1', async () => {
    const archive = path.join(testArchives(), 'damaged.sds');
    const view = await startView(archive);
    const { page } = await openPage(view);
    const expected = listing(archive);
    assert.deepEqual((await shownRows(page)).map((r) => r[1]), expected.map((e) => e.type));
    const warning = 'Warning: Stream not fully processed!\n';
    assert.ok(view.output().includes(warning));
    assert.ok((await page.textContent('#warnings')).includes(warning.trim()));
    assert.equal((await quit(page, view)).code, 1);
    await page.close();
  });
});

describe('the door into the machine', () => {
  it('refuses every request without the token, from elsewhere, or of another origin', async () => {
    const view = await startView(path.join(testArchives(), 'every_type.sds'));
    const { port, token } = view;
    const host = `127.0.0.1:${port}`;
    const cookie = `morvane-${port}=${token}`;
    const refused = async (options, why) => {
      const answer = await request({ port, ...options });
      assert.equal(answer.status, 403, why);
      assert.doesNotMatch(answer.body, /tex\.dds|archive/, why);
    };

    await refused({ path: '/api/list', headers: { Host: host } }, 'no token');
    await refused({ path: '/', headers: { Host: host } }, 'no token for the page');
    await refused({ path: `/api/list?token=${'0'.repeat(32)}`, headers: { Host: host } }, 'wrong token');
    await refused({ path: '/api/list', headers: { Host: host, Cookie: `morvane-${port}=${token}x` } },
      'wrong cookie');
    await refused({ path: '/api/list', headers: { Host: `evil.example:${port}`, Cookie: cookie } },
      'DNS rebinding');
    await refused({ path: '/api/list', headers: { Host: '127.0.0.1:1', Cookie: cookie } }, 'another port');
    await refused({ path: '/api/list', headers: { Cookie: cookie } }, 'no Host');
    await refused({ path: '/api/list', headers: { Host: host, Cookie: cookie,
      Origin: 'http://127.0.0.1:8000' } }, 'a page of another origin reading');
    await refused({ path: '/api/list', headers: { Host: host, Cookie: cookie,
      'Sec-Fetch-Site': 'same-site' } }, 'a page of the same site elsewhere');
    await refused({ method: 'POST', path: '/api/quit', headers: { Host: host, Cookie: cookie,
      'X-Morvane-Token': token, Origin: 'http://evil.example', 'Content-Length': 0 } }, 'cross-origin POST');
    await refused({ method: 'POST', path: '/api/quit', headers: { Host: host, Cookie: cookie,
      'X-Morvane-Token': token, 'Content-Length': 0 } }, 'POST without Origin');
    await refused({ method: 'POST', path: '/api/quit', headers: { Host: host, Cookie: cookie,
      Origin: `http://${host}`, 'Content-Length': 0 } }, 'POST with the cookie alone');
    await refused({ method: 'GET', path: `/api/quit?token=${token}x`, headers: { Host: host } }, 'GET quit');
    await refused({ method: 'POST', path: '/api/search?text=tex', headers: { Host: host, Cookie: cookie,
      'X-Morvane-Token': token, Origin: 'http://evil.example', 'Content-Length': 0 } }, 'cross-origin search');
    await refused({ method: 'POST', path: '/api/search/cancel?id=1', headers: { Host: host, Cookie: cookie,
      Origin: `http://${host}`, 'Content-Length': 0 } }, 'cancel with the cookie alone');

    // The token is traded for a cookie that scripts cannot read and other
    // sites do not send.
    const traded = await request({ port, path: `/?token=${token}`, headers: { Host: `localhost:${port}` } });
    assert.equal(traded.status, 303);
    assert.equal(traded.headers.location, '/');
    assert.deepEqual(traded.headers['set-cookie'],
      [`${cookie}; HttpOnly; SameSite=Strict; Path=/`]);
    const page = await request({ port, path: '/', headers: { Host: host, Cookie: cookie } });
    assert.equal(page.status, 200);
    assert.match(page.headers['content-security-policy'],
      /^default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; connect-src 'self'/);
    assert.equal(page.headers['x-content-type-options'], 'nosniff');

    // Paths name the page's own files alone, never the file system.
    const get = (target) => request({ port, path: target, headers: { Host: host, Cookie: cookie } });
    assert.equal((await get('/main.js')).status, 200);
    assert.equal((await get('/main.js')).headers['content-type'], 'text/javascript; charset=utf-8');
    for (const target of ['/../CMakeLists.txt', '/%2e%2e/%2e%2e/etc/passwd', '/src/view/page/main.js',
      '/api/facts?n=-1', '/api/facts?n=8', '/api/facts?n=99999999999', '/api/text?n=1x',
      '/api/hex?n=0', '/api/list/../quit', '/api/image?n=0&level=0', '/api/image?n=0&alpha=on',
      '/api/image?n=0&level=x&alpha=on', '/api/image?n=0&level=0&alpha=yes', '/api/image-info?n=9',
      '/api/download?n=2', '/api/download?n=2&form=raw', '/api/download?n=4&form=script-file',
      '/api/download?n=4&form=script-file&file=2', '/api/download?n=8&form=file',
      '/api/search?text=tex', '/api/search?id=1&from=0', '/api/search?id=0&from=0']) {
      assert.equal((await get(target)).status, 404, target);
    }

    // A search needs a text, and only the latest answers.
    const change = (target) => request({ port, method: 'POST', path: target, headers: { Host: host,
      'X-Morvane-Token': token, Origin: `http://${host}`, 'Content-Length': 0 } });
    assert.equal((await change('/api/search')).status, 400);
    assert.equal((await change(`/api/search?text=${'x'.repeat(257)}`)).status, 400);
    assert.equal((await change('/api/search?text=tex')).body, '{"id":1}');
    assert.equal((await change('/api/search?text=tex')).body, '{"id":2}');
    assert.equal((await get('/api/search?id=1&from=0')).status, 404);
    assert.equal((await get('/api/search?id=2&from=0')).status, 200);
    assert.equal((await change('/api/search/cancel?id=1')).status, 404);
    assert.equal((await change('/api/search/cancel?id=2')).status, 200);

    // Bodies beyond 64 KiB are refused unread.
    const big = await request({ port, method: 'POST', path: '/api/quit', body: 'x'.repeat(65 * 1024),
      headers: { Host: host, 'X-Morvane-Token': token, Origin: `http://${host}`,
        'Content-Length': 65 * 1024 } });
    assert.equal(big.status, 413);

    // Only 127.0.0.1 listens: another loopback address, and every other
    // address of the machine, refuse the connection.
    const others = ['127.0.0.2', ...Object.values(os.networkInterfaces()).flat()
      .filter((a) => a.family === 'IPv4' && !a.internal).map((a) => a.address)];
    for (const address of others) {
      await assert.rejects(new Promise((resolve, reject) => {
        const socket = net.connect({ host: address, port }, () => { socket.destroy(); resolve(); });
        socket.on('error', reject);
      }), { code: 'ECONNREFUSED' }, address);
    }

    // Several requests at once are all answered.
    const many = await Promise.all(Array.from({ length: 24 }, (_, i) => request({ port,
      path: `/api/facts?n=${i % 8}`, headers: { Host: host, Cookie: cookie } })));
    assert.ok(many.every((answer) => answer.status === 200));

    const quitting = await request({ port, method: 'POST', path: '/api/quit', headers: { Host: host,
      'X-Morvane-Token': token, Origin: `http://${host}`, 'Content-Length': 0 } });
    assert.equal(quitting.status, 200);
    assert.equal((await view.exited).code, 0);
  });

  it('serves on the port -t names, refuses a port in use, and ends with 0 on Ctrl-C', async () => {
    const archive = path.join(testArchives(), 'stored.sds');
    const first = await startView(archive);
    const second = await startView(archive, ['-t', String(first.port)]).catch((error) => error);
    assert.match(String(second), new RegExp(`Unable to serve on 127\\.0\\.0\\.1:${first.port}! Is the port in use\\?`));
    first.child.kill('SIGINT');
    const ended = await first.exited;
    assert.equal(ended.code, 0);
    const again = await startView(archive, ['-t', String(first.port)]);
    assert.equal(again.port, first.port);
    again.child.kill('SIGINT');
    assert.equal((await again.exited).code, 0);
  });
});
