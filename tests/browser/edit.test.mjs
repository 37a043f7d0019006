// Editing from the page `morvane v` serves, driven in Debian's chromium as
// a person edits: files dropped on rows and beside them, chosen with the
// facts' buttons, removals, undo, Save and Save as; what it saves compared
// with what `u` writes for the same edits, and the door of the new
// requests checked with a plain HTTP client.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { binary, cleanUp, launchBrowser, openPage as openPageIn, quit, request, startView,
  testArchives } from './support.mjs';

let browser;
let folder;
before(async () => {
  browser = await launchBrowser();
  folder = fs.mkdtempSync(path.join(tmpdir(), 'morvane-edit-'));
});
after(async () => {
  cleanUp();
  await browser?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

const openPage = (view) => openPageIn(browser, view);

// A copy of the archive of every kind in a folder of its own.
function copyOfEveryType(name) {
  const place = fs.mkdtempSync(path.join(folder, `${name}-`));
  const archive = path.join(place, 'a.sds');
  fs.copyFileSync(path.join(testArchives(), 'every_type.sds'), archive);
  return archive;
}

// Drops `files` ({name, bytes}) on what `selector` finds, as a file manager does.
async function drop(page, selector, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const { name, bytes } of list) data.items.add(new File([new Uint8Array(bytes)], name));
    return data;
  }, files.map(({ name, bytes }) => ({ name, bytes: [...bytes] })));
  await page.dispatchEvent(selector, 'dragover', { dataTransfer: transfer });
  await page.dispatchEvent(selector, 'drop', { dataTransfer: transfer });
}

// Chooses `file` (a path) in the file chooser that clicking `selector` opens.
async function choose(page, selector, file) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(selector)]);
  await chooser.setFiles(file);
}

const staged = (page, count) => page.waitForSelector(`#changes[data-count="${count}"]`);
const selectRow = async (page, n) => {
  await page.click(`#list-viewport .row[data-index="${n}"]`);
  await page.waitForSelector(`#facts tr[data-fact="Resource"] td:text-is("#${n}")`);
};
const marks = (page) => page.$$eval('#list-viewport .row', (rows) => Object.fromEntries(
  rows.filter((row) => row.dataset.change).map((row) => [row.dataset.index, row.dataset.change])));

describe('editing an archive from the page', () => {
  it('stages drops, an addition, a removal and an undo, and saves what u writes for them', async () => {
    const archive = copyOfEveryType('save');
    const place = path.dirname(archive);
    // The resources as e writes them, changed a little: the forms u -w takes.
    execFileSync(binary, ['e', '-o', path.join(place, 'e'), archive]);
    const changed = (file, text) => Buffer.concat([fs.readFileSync(path.join(place, 'e', file)),
      Buffer.from(text)]);
    const texture = changed('tex.dds', 'more pixels');
    const sound = changed('wind.fsb', 'a longer gust');
    const script = Buffer.from('return { 42 }');
    const added = Buffer.from('<extra/>');
    // A table large enough to be told of before the save, chosen by its path.
    const table = path.join(place, 'table.bin');
    fs.writeFileSync(table, Buffer.alloc(3 << 20, 7));
    const unwanted = path.join(place, 'unwanted.xml');
    fs.writeFileSync(unwanted, '<undone/>');

    const view = await startView(archive);
    const { page, errors } = await openPage(view);
    const stagingFolder = path.join(place, `a.sds.morvane-staging-${view.child.pid}`);
    assert.equal(fs.existsSync(stagingFolder), false, 'no folder before the first change');

    // The texture's image as the preview shows it, before and once its new file is staged.
    const pixelsOf = (selector) => page.$eval(selector, (image) => {
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return [canvas.width, canvas.height, ...context.getImageData(0, 0, canvas.width, canvas.height).data];
    });
    await selectRow(page, 0);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview[data-shown="0-off"]');
    const stored = await pixelsOf('#texture');
    await drop(page, '#list-viewport .row[data-index="0"]', [{ name: 'tex.dds', bytes: texture }]);
    await staged(page, 1);
    await selectRow(page, 0);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview[data-staged="changed"] #staged-texture');
    assert.deepEqual(await pixelsOf('#staged-texture'), stored, 'the same pixels, bytes behind them added');
    assert.equal((fs.statSync(stagingFolder).mode & 0o777), 0o700);
    await drop(page, '#list-viewport .row[data-index="2"]', [{ name: 'wind.fsb', bytes: sound }]);
    await staged(page, 2);
    // A script directory takes the file under the dropped file's name.
    await drop(page, '#list-viewport .row[data-index="4"]', [{ name: 'util.lua', bytes: script }]);
    await staged(page, 3);
    await drop(page, '#list-viewport .row[data-index="4"]', [{ name: 'other.lua', bytes: script }]);
    await page.waitForSelector('#edit-status.error');
    assert.match(await page.textContent('#edit-status'), /^other\.lua is none of the files of #4 \(main\.lua, util\.lua\)/);
    await selectRow(page, 6);
    await choose(page, '#facts [data-edit="replace"]', table);
    await staged(page, 4);
    // Beside its figures, that they may need changing.
    await page.waitForSelector('#facts tr[data-fact="figures-note"]');
    assert.equal(await page.textContent('#facts tr[data-fact="figures-note"]'),
      'The new content is far larger than the old one: the memory figures may need changing.');
    // Beside the rows: an addition, its type and name asked for.
    await drop(page, '#list-viewport', [{ name: 'extra.xml', bytes: added }]);
    await page.waitForSelector('#add-dialog[open]');
    // Of a type the archive does not hold yet.
    await page.selectOption('#add-type', 'Effects');
    await page.fill('#add-name', 'extra/new.xml');
    await page.click('#add-ok');
    await staged(page, 5);
    // The figures of the addition, and of the table beside its new content.
    await page.click('#list-viewport .row[data-index="-6"]');
    await page.click('#facts [data-edit="figures"]');
    for (const [i, value] of ['5', '6', '7', '8'].entries()) await page.fill(`#figure-${i}`, value);
    await page.click('#figures-ok');
    await page.waitForFunction(() => document.querySelector('#change-list').textContent.includes('(figures 5 6 7 8)'));
    await selectRow(page, 6);
    await page.click('#facts [data-edit="figures"]');
    assert.equal(await page.inputValue('#figure-0'), '7', 'the figures it has');
    await page.fill('#figure-1', '-1');
    await page.click('#figures-ok');
    await page.waitForSelector('#edit-status.error');
    assert.equal(await page.textContent('#edit-status'), 'Invalid memory figure "-1"! Give a decimal from 0 to 4294967295.');
    await page.click('#facts [data-edit="figures"]');
    for (const [i, value] of ['1', '2', '3', '4294967295'].entries()) await page.fill(`#figure-${i}`, value);
    await page.click('#figures-ok');
    await staged(page, 6);
    await selectRow(page, 5);
    await page.click('#facts [data-edit="remove"]');
    await staged(page, 7);
    await selectRow(page, 7);
    await choose(page, '#facts [data-edit="replace"]', unwanted);
    await staged(page, 8);
    await page.click('#change-list .change:last-child [data-edit="undo"]');
    await staged(page, 7);

    // The list and the panel say what is staged.
    assert.deepEqual(await marks(page),
      { 0: 'changed', 2: 'changed', 4: 'changed', 5: 'removed', 6: 'changed', '-6': 'added' });
    // The addition follows the archive's rows, its staged text in the preview.
    assert.deepEqual(await page.$$eval('#list-viewport .row[data-index="-6"] .cell', (cells) =>
      cells.map((cell) => cell.textContent)), ['new', 'Effects', 'extra/new.xml', '', String(added.length), '']);
    await page.click('#list-viewport .row[data-index="-6"]');
    assert.match(await page.textContent('#facts .added-facts'), /^Staged for adding: Effects extra\/new\.xml, from extra\.xml/);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview[data-staged="changed"] .text-file');
    assert.equal(await page.textContent('#preview .text-file code'), '<extra/>');
    assert.deepEqual(await page.$$eval('#change-list .change-what', (items) => items.map((i) => i.textContent)), [
      `Replace #0 ← tex.dds (${texture.length} bytes)`, `Replace #2 ← wind.fsb (${sound.length} bytes)`,
      `Replace #4 scripts/city/util.lua ← util.lua (${script.length} bytes)`,
      `Replace #6 ← table.bin (${3 << 20} bytes)`,
      `Add Effects extra/new.xml ← extra.xml (${added.length} bytes) (figures 5 6 7 8)`,
      'Figures of #6: 1 2 3 4294967295', 'Remove #5']);
    assert.match(await page.textContent('#change-warnings'), /^#6: The new content is 3145728 bytes, the old one 11/);
    // The preview shows the staged text.
    await selectRow(page, 4);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview[data-staged="changed"] .text-file');
    assert.deepEqual(await page.$$eval('#preview .text-file', (files) => files.map((f) =>
      [f.querySelector('h3').textContent, f.querySelector('code').textContent])),
    [['Staged: scripts/city/util.lua', 'return { 42 }']]);
    // The undone file is gone from the staging folder; the others wait there.
    assert.equal(fs.readdirSync(stagingFolder).length, 5);

    // u with the same edits, on a copy.
    const expected = path.join(place, 'u.sds');
    fs.copyFileSync(archive, expected);
    for (const [file, bytes] of [['tex.dds', texture], ['wind.fsb', sound], ['util.lua', script],
      ['extra.xml', added]]) fs.writeFileSync(path.join(place, file), bytes);
    execFileSync(binary, ['u', '-w', '#0', path.join(place, 'tex.dds'), '-w', '#2', path.join(place, 'wind.fsb'),
      '-w', 'scripts/city/util.lua', path.join(place, 'util.lua'), '-w', '#6', table, '-d', '#5',
      '-a', 'Effects', 'extra/new.xml', path.join(place, 'extra.xml'), '-g', '#6', '1', '2', '3', '4294967295',
      '-g', 'extra/new.xml', '5', '6', '7', '8', expected]);

    // Saving asks first about what may break the game.
    page.once('dialog', (dialog) => dialog.accept());
    await page.click('#edit-save');
    await page.waitForFunction(() => document.querySelector('#edit-status')?.textContent.startsWith('Saved '));
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(fs.readFileSync(archive), fs.readFileSync(expected));
    assert.equal(fs.existsSync(stagingFolder), false, 'the folder goes with the save');
    // The page shows the saved archive.
    assert.equal(await page.textContent('#count'), '8 resources');
    assert.deepEqual(await marks(page), {});
    await page.waitForSelector('#list-viewport .row[data-index="7"]');
    assert.deepEqual(await page.$$eval('#list-viewport .row[data-index="7"] .cell', (cells) =>
      cells.slice(1, 3).map((cell) => cell.textContent)), ['Effects', 'extra/new.xml']);
    assert.equal(await page.isDisabled('#edit-save'), true);
    await selectRow(page, 5);
    assert.equal(await page.textContent('#facts tr[data-fact="OtherVramRequired"] td'), '4294967295');

    assert.equal((await quit(page, view)).code, 0);
    // The refused figures, as the browser logs them.
    assert.deepEqual(errors, ['Failed to load resource: the server responded with a status of 400 (Bad Request)']);
    await page.close();
  });

  it('saves as a new archive, leaving the original byte for byte, and refuses to save over one changed on disk', async () => {
    const archive = copyOfEveryType('save-as');
    const original = fs.readFileSync(archive);
    const view = await startView(archive);
    const { page, errors } = await openPage(view);
    await selectRow(page, 6);
    await page.click('#facts [data-edit="remove"]');
    await staged(page, 1);
    // Another program touches the archive meanwhile.
    const later = new Date(Date.now() + 60000);
    fs.utimesSync(archive, later, later);
    await page.click('#edit-save');
    await page.waitForSelector('#edit-status.error');
    assert.match(await page.textContent('#edit-status'),
      /^The archive on disk is no longer the one this page opened: another program changed it\. Nothing was saved;/);
    assert.deepEqual(fs.readFileSync(archive), original);
    await page.click('#edit-save-as');
    await page.fill('#save-as-path', 'b.sds');
    await page.click('#save-as-ok');
    await page.waitForFunction(() => document.querySelector('#edit-status')?.textContent.startsWith('Saved '));
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(fs.readFileSync(archive), original);
    assert.equal(await page.textContent('#archive-name'), 'b.sds');
    assert.equal(await page.textContent('#count'), '7 resources');
    const listed = execFileSync(binary, ['l', path.join(path.dirname(archive), 'b.sds')], { encoding: 'utf8' });
    assert.equal([...listed.matchAll(/^Resource: /gm)].length, 7);
    // Leaving with changes unsaved asks first.
    await selectRow(page, 0);
    await page.click('#facts [data-edit="remove"]');
    await staged(page, 1);
    const asked = new Promise((resolve) => page.once('dialog', (dialog) => {
      resolve(dialog.message());
      dialog.accept();
    }));
    await page.click('#quit');
    assert.equal(await asked, 'Quit and lose the changes not saved?');
    await page.waitForSelector('#ended', { state: 'visible' });
    assert.equal((await view.exited).code, 0);
    assert.equal(fs.readdirSync(path.dirname(archive)).filter((n) => n.includes('staging')).length, 0);
    // The refused save, as the browser logs it.
    assert.deepEqual(errors, ['Failed to load resource: the server responded with a status of 409 (Conflict)']);
    await page.close();
  });

  it('leaves the archive as it was when a save is killed, and the next start removes its staging folder', {
    skip: process.platform === 'win32' ? 'signals are of Linux' : false,
  }, async () => {
    const archive = copyOfEveryType('killed');
    const original = fs.readFileSync(archive);
    const first = await startView(archive, [], { MORVANE_TEST_PAUSE_SAVE: archive });
    const { page } = await openPage(first);
    await drop(page, '#list-viewport .row[data-index="6"]', [{ name: 't.bin', bytes: Buffer.from('new table') }]);
    await staged(page, 1);
    const stagingFolder = path.join(path.dirname(archive), `a.sds.morvane-staging-${first.child.pid}`);
    assert.ok(fs.existsSync(stagingFolder));
    await page.click('#edit-save');
    while (!first.output().includes('Saving paused before its rename.')) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    first.child.kill('SIGKILL');
    await first.exited;
    await page.close();
    assert.deepEqual(fs.readFileSync(archive), original);
    assert.ok(fs.existsSync(stagingFolder), 'a killed run leaves its folder');

    const second = await startView(archive);
    assert.equal(fs.existsSync(stagingFolder), false);
    const opened = await openPage(second);
    assert.equal((await quit(opened.page, second)).code, 0);
    await opened.page.close();
  });

  it('refuses the changing requests without the token or from another origin, and bounds only uploads by the disk', async () => {
    const archive = copyOfEveryType('door');
    const view = await startView(archive);
    const { port, token } = view;
    const host = `127.0.0.1:${port}`;
    const cookie = `morvane-${port}=${token}`;
    const targets = ['/api/edit/remove?n=0', '/api/edit/undo?id=1', '/api/edit/discard', '/api/edit/save',
      '/api/edit/save?as=x.sds', '/api/edit/upload/replace?n=6', '/api/edit/upload/add?type=XML&name=x'];
    for (const target of targets) {
      for (const [why, headers] of [
        ['no token', { Host: host, Cookie: cookie, Origin: `http://${host}` }],
        ['another origin', { Host: host, Cookie: cookie, 'X-Morvane-Token': token, Origin: 'http://evil.example' }],
        ['no origin', { Host: host, Cookie: cookie, 'X-Morvane-Token': token }]]) {
        const answer = await request({ port, method: 'POST', path: target, body: 'x',
          headers: { ...headers, 'Content-Length': 1 } });
        assert.equal(answer.status, 403, `${target}: ${why}`);
      }
      const read = await request({ port, method: 'GET', path: target, headers: { Host: host, Cookie: cookie } });
      assert.equal(read.status, 404, `GET ${target}`);
    }
    assert.equal(fs.readdirSync(path.dirname(archive)).length, 1, 'nothing staged');
    const change = (target, body) => request({ port, method: 'POST', path: target, body,
      headers: { Host: host, 'X-Morvane-Token': token, Origin: `http://${host}`, 'Content-Length': body.length } });
    // An upload beyond the 64 KiB of every other body.
    const big = 'y'.repeat(200 * 1024);
    assert.equal((await change('/api/edit/upload/replace?n=6&source=big.bin', big)).status, 200);
    assert.equal((await change('/api/edit/remove?n=0', big)).status, 413);
    assert.equal((await change('/api/edit/discard', '')).status, 200);
    assert.equal(fs.readdirSync(path.dirname(archive)).length, 1, 'discarded whole');
    assert.equal((await change('/api/quit', '')).status, 200);
    assert.equal((await view.exited).code, 0);
  });
});
