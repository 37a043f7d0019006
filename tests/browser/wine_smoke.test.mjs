// The Windows program under Wine serves the same page: the Linux chromium
// lists an archive of textures, previews one as the program decodes it and
// quits it, and stages a replacement and saves it. The whole page is checked by view.test.mjs on Linux; this shows
// that the Windows server, its sockets and its decoding do the same.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { cleanUp, expectedPixels, launchBrowser, openPage, quit, shownPixels, startView, testArchives,
  underWine } from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => {
  cleanUp();
  await browser?.close();
});

// Wine starts slowly on a loaded machine, the first run of a prefix more so.
const patience = { timeout: 240000 };

describe('the Windows program under Wine', { skip: !underWine && 'runs only in a Windows build' }, () => {
  it('serves an archive that the browser lists and previews, and quits with 0', patience, async () => {
    // A few resources in many.sds are enough here: the maker runs under Wine too.
    const view = await startView(path.join(testArchives(10), 'textures.sds'));
    const { page, errors } = await openPage(browser, view);

    const rows = await page.$$eval('#list-viewport .row', (shown) => shown.map((row) =>
      [...row.children].slice(0, 3).map((cell) => cell.textContent)));
    assert.deepEqual(rows, [['#0', 'Texture', 'tex/dxt1.dds'], ['#1', 'Texture', 'tex/dxt5.dds'],
      ['#2', 'Mipmap', 'tex/ati2.dds'], ['#3', 'Texture', 'tex/argb.dds'], ['#4', 'Texture', 'tex/cut.dds'],
      ['#5', 'Texture', 'tex/dxt2.dds']]);
    assert.equal(await page.textContent('#count'), '6 resources');

    await page.click('#list-viewport .row[data-index="0"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preview[data-shown="0-off"]');
    assert.equal(await page.textContent('#preview .image-facts'), 'DXT1, 16 × 8, 5 levels');
    const image = await shownPixels(page);
    assert.deepEqual([image.width, image.height], [16, 8]);
    assert.deepEqual(image.pixels, expectedPixels(0, 0, 'off'));

    const ended = await quit(page, view);
    assert.equal(ended.code, 0, ended.output);
    assert.match(ended.output, /Stopped serving/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('stages a dropped replacement and saves it over the archive', patience, async () => {
    const folder = fs.mkdtempSync(path.join(tmpdir(), 'morvane-wine-edit-'));
    try {
      const archive = path.join(folder, 'a.sds');
      fs.copyFileSync(path.join(testArchives(10), 'every_type.sds'), archive);
      const view = await startView(archive);
      const { page, errors } = await openPage(browser, view);
      const transfer = await page.evaluateHandle(() => {
        const data = new DataTransfer();
        data.items.add(new File(['<saved under Wine/>'], 'new.xml'));
        return data;
      });
      await page.dispatchEvent('#list-viewport .row[data-index="7"]', 'drop', { dataTransfer: transfer });
      await page.waitForSelector('#changes[data-count="1"]');
      assert.equal(fs.readdirSync(folder).filter((name) => name.includes('staging')).length, 1);
      await page.click('#edit-save');
      await page.waitForFunction(() => document.querySelector('#edit-status')?.textContent.startsWith('Saved '));
      await page.waitForSelector('body[data-ready="true"]');
      // The page shows the saved archive: the new text, and no staging folder is left.
      await page.click('#list-viewport .row[data-index="7"]');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#preview code');
      assert.equal(await page.textContent('#preview code'), '<saved under Wine/>');
      assert.deepEqual(fs.readdirSync(folder).filter((name) => name.includes('staging')), []);
      const ended = await quit(page, view);
      assert.equal(ended.code, 0, ended.output);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
