// Extraction from the page of `morvane v`, driven in Debian's chromium as a
// person does it, its folder and stream map compared byte for byte with what
// `morvane e` writes for the same selection; and the door of its request
// checked with a plain HTTP client.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { binary, cleanUp, launchBrowser, openPage as openPageIn, quit, request, startView,
  testArchives } from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => {
  cleanUp();
  await browser?.close();
});

const openPage = (view) => openPageIn(browser, view);

// Every file below `folder`, by its path inside it, with its bytes.
function tree(folder) {
  const files = {};
  for (const name of fs.readdirSync(folder, { recursive: true })) {
    const file = path.join(folder, name);
    if (fs.statSync(file).isFile()) files[name.split(path.sep).join('/')] = fs.readFileSync(file);
  }
  return files;
}

// `morvane e <options> -o <folder> <archive>`: the messages it prints after
// its banner, and its exit status.
function extract(archive, folder, options) {
  let output;
  let status = 0;
  try {
    output = execFileSync(binary, ['e', ...options, '-o', folder, archive], { encoding: 'utf8' });
  } catch (failed) {
    output = failed.stdout;
    status = failed.status;
  }
  return { messages: output.replace(/^Morvane [^\n]*\n\n/, ''), status };
}

// A folder of the test's own holding a copy of archive `name`, so that
// what the page writes beside it goes nowhere else.
function copiedArchive(name) {
  const folder = fs.mkdtempSync(path.join(tmpdir(), 'morvane-extract-'));
  const archive = path.join(folder, name);
  fs.copyFileSync(path.join(testArchives(), name), archive);
  return { folder, archive };
}

// Opens the dialog, extracts `what` ('shown' or 'selected') into `folder`
// and resolves with the dialog's state once it says the end.
async function extractOnPage(page, what, folder) {
  await page.click('#extract-open');
  await page.check(`#extract-${what}`);
  await page.fill('#extract-folder', folder);
  await page.click('#extract-start');
  await page.waitForSelector('#extract-dialog:is([data-state="done"], [data-state="refused"])');
  const state = await page.$eval('#extract-dialog', (dialog) => ({
    state: dialog.dataset.state, exit: dialog.dataset.exit,
    status: dialog.querySelector('#extract-status').textContent,
    messages: dialog.querySelector('#extract-messages').textContent,
  }));
  await page.click('#extract-close');
  return state;
}

describe('extraction from the page', () => {
  it('writes what the filter or the selection shows as e does, and refuses a folder that is not empty',
    async () => {
      const { folder, archive } = copiedArchive('every_type.sds');
      try {
        const view = await startView(archive);
        const { page, errors } = await openPage(view);
        await page.click('#extract-open');
        // The default is e's: beside the archive, named after it.
        assert.equal(await page.inputValue('#extract-folder'), 'every_type');
        await page.click('#extract-close');

        // The name filter, the type filter, what e is given for the same, and
        // the folder typed: each compared with e's folder and map.
        const cases = [
          { filter: '**.dds|scripts/*', types: [], options: ['-p', '**.dds', '-p', 'scripts/*'],
            typed: 'patterns', shown: 3 },
          { filter: 'TEX*', types: ['Mipmap'], options: ['-fi', 'Mipmap', '-p', 'TEX*'],
            typed: 'deeper/mips', shown: 1 },
          { filter: '', types: ['Sound', 'Table'], options: ['-fi', 'Sound', '-fi', 'Table'],
            typed: 'sub/../types', shown: 2 },
        ];
        for (const { filter, types, options, typed, shown } of cases) {
          for (const type of types) await page.check(`input[data-type="${type}"]`);
          await page.fill('#name-filter', filter);
          assert.match(await page.textContent('#count'), new RegExp(`^${shown} of 8 `), filter);
          const written = path.resolve(folder, typed);
          const ended = await extractOnPage(page, 'shown', typed);
          assert.equal(ended.status,
            `Ended with status 0 in "${written}": everything asked was extracted.`, filter);
          const expected = path.join(folder, `e-${shown}`);
          assert.equal(extract(archive, expected, options).status, 0);
          assert.deepEqual(tree(written), tree(expected), filter);
          assert.ok(Object.keys(tree(written)).includes('Stream.xml'));
          for (const type of types) await page.uncheck(`input[data-type="${type}"]`);
        }

        // A folder that holds anything is refused, and stays as it was.
        const before = tree(path.join(folder, 'patterns'));
        const refused = await extractOnPage(page, 'shown', 'patterns');
        assert.equal(refused.state, 'refused');
        assert.equal(refused.status,
          `Refusing to extract into "${path.join(folder, 'patterns')}": the folder is not empty!`);
        assert.deepEqual(tree(path.join(folder, 'patterns')), before);
        // So is the archive itself, which is no folder.
        assert.match((await extractOnPage(page, 'shown', 'every_type.sds')).status, /: it is no folder!$/);

        // The selected row alone, with no filter: as e -p of its name, which
        // only it has.
        await page.fill('#name-filter', '');
        await page.click('#list-viewport .row[data-index="5"]');
        fs.mkdirSync(path.join(folder, 'empty'));
        assert.equal((await extractOnPage(page, 'selected', 'empty')).exit, '0');
        extract(archive, path.join(folder, 'e-startup'), ['-p', 'startup']);
        assert.deepEqual(tree(path.join(folder, 'empty')), tree(path.join(folder, 'e-startup')));
        assert.equal(Object.keys(tree(path.join(folder, 'empty'))).length, 2);

        assert.equal((await quit(page, view)).code, 0);
        // The browser logs each refusal's 409; nothing else went wrong.
        assert.deepEqual(errors.filter((error) => !/status of 409 \(Conflict\)$/.test(error)), []);
        await page.close();
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });

  it('shows the messages e prints and the status it ends with', async () => {
    const { folder, archive } = copiedArchive('damaged.sds');
    try {
      const view = await startView(archive);
      const { page } = await openPage(view);
      const ended = await extractOnPage(page, 'shown', 'damaged');
      const expected = extract(archive, path.join(folder, 'e'), []);
      assert.equal(expected.status, 1);
      assert.equal(ended.exit, '1');
      assert.match(ended.status, /^Ended with status 1 in ".*": something was left out; the messages say what\.$/);
      assert.equal(ended.messages, expected.messages);
      assert.match(ended.messages, /Warning: Stream not fully processed!/);
      assert.deepEqual(tree(path.join(folder, 'damaged')), tree(path.join(folder, 'e')));
      // The run of v itself still ends as it began: damaged, status 1.
      assert.equal((await quit(page, view)).code, 1);
      await page.close();
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  it('takes the request only with the token header and the page\'s Origin', async () => {
    const { folder, archive } = copiedArchive('every_type.sds');
    try {
      const view = await startView(archive);
      const { port, token } = view;
      const host = `127.0.0.1:${port}`;
      const cookie = `morvane-${port}=${token}`;
      const body = 'folder=out\n';
      const post = (headers) => request({ port, method: 'POST', path: '/api/extract', body,
        headers: { Host: host, 'Content-Length': Buffer.byteLength(body), ...headers } });
      for (const [headers, why] of [
        [{}, 'nothing'],
        [{ Cookie: cookie, Origin: `http://${host}` }, 'the cookie alone'],
        [{ Cookie: cookie, 'X-Morvane-Token': token }, 'no Origin'],
        [{ Cookie: cookie, 'X-Morvane-Token': token, Origin: 'http://evil.example' }, 'a foreign Origin'],
        [{ 'X-Morvane-Token': `${token}x`, Origin: `http://${host}` }, 'a wrong token'],
      ]) {
        const answer = await post(headers);
        assert.equal(answer.status, 403, why);
        assert.doesNotMatch(answer.body, /refused|"id"/, why);
      }
      assert.equal((await request({ port, path: '/api/extract?id=1&from=0', headers: { Host: host } })).status,
        403);
      assert.equal(fs.existsSync(path.join(folder, 'out')), false, 'nothing written');

      // With both it is taken; a body it cannot read is refused with why.
      const ours = { 'X-Morvane-Token': token, Origin: `http://${host}` };
      const unreadable = await request({ port, method: 'POST', path: '/api/extract', body: 'type=None\n',
        headers: { Host: host, 'Content-Length': 10, ...ours } });
      assert.equal(unreadable.status, 400);
      assert.equal(JSON.parse(unreadable.body).refused, 'Unknown resource type None!');
      const taken = await post(ours);
      assert.equal(taken.status, 200);
      assert.deepEqual(JSON.parse(taken.body), { id: 1 });
      const get = (target) => request({ port, path: target, headers: { Host: host, Cookie: cookie } });
      assert.equal((await get('/api/extract?id=2&from=0')).status, 404);
      let state;
      do {
        state = JSON.parse((await get('/api/extract?id=1&from=0')).body);
      } while (!state.done);
      assert.equal(state.status, 0);
      assert.equal(state.folder, path.join(folder, 'out'));
      assert.ok(fs.existsSync(path.join(folder, 'out', 'Stream.xml')));

      const quitting = await request({ port, method: 'POST', path: '/api/quit',
        headers: { Host: host, 'Content-Length': 0, ...ours } });
      assert.equal(quitting.status, 200);
      assert.equal((await view.exited).code, 0);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
