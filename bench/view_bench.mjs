// The page of `morvane v`, measured in the real browser with
// performance.now(), each figure beside its bound:
// - on the archive of many small resources: when its first rows are on the
//   screen (from the navigation, the page's 'first-rows' mark), how many
//   rows the document holds at most while the list is scrolled from end to
//   end, and the program's peak memory while it serves (/usr/bin/time -v);
// - on an archive of one 2048 x 2048 DXT5 texture with its whole mip chain,
//   made here: the preview, from the double click on its row to the frame
//   after its pixels are on the screen;
// - on the mixed archive of the main workload: a search inside payloads,
//   from the click on Search to the page's "done".
// Usage: node bench/view_bench.mjs <morvane> <small archive> <mixed archive> <runs> <work folder>
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from '../tests/browser/support.mjs';

const [morvane, smallArchive, mixedArchive, runsText, workFolder] = process.argv.slice(2);
const runs = Number(runsText || 3);
const work = workFolder || fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-view-bench-'));
fs.mkdirSync(work, { recursive: true });

// `morvane v -b archive` under /usr/bin/time -v: the address it prints, and
// its peak resident memory in MiB once it ended.
async function serve(archive) {
  const child = spawn('/usr/bin/time', ['-v', morvane, 'v', '-b', archive],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stderr.on('data', (data) => { errors += data; });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (data) => {
      output += data;
      const found = output.match(/ at (http:\/\/\S+)\n/);
      if (found) resolve(found[1]);
    });
    exited.then(() => reject(new Error(`morvane v ended:\n${output}${errors}`)));
  });
  const peak = async () => {
    await exited;
    return Number((errors.match(/Maximum resident set size \(kbytes\): (\d+)/) || [0, 0])[1]) / 1024;
  };
  return { url, peak };
}

async function open(browser, server) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

async function quit(page, server) {
  await page.click('#quit');
  const peak = await server.peak();
  await page.close();
  return peak;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}`;
const verdict = (value, bound) => (value <= bound ? 'met' : 'MISSED');

// A DDS file of a 2048 x 2048 DXT5 image and its 11 smaller levels: colour
// and alpha endpoints on smooth gradients, indices from a fixed-seed
// generator, so that decoding and PNG coding work as on a real texture.
function dxt5Texture(side) {
  const levels = [];
  for (let s = side; s >= 1; s >>= 1) levels.push(Math.max(1, Math.ceil(s / 4)) ** 2 * 16);
  const header = Buffer.alloc(128);
  header.write('DDS ', 0, 'latin1');
  const fields = [124, 0xA1007, side, side, levels[0], 0, levels.length];
  fields.forEach((value, i) => header.writeUInt32LE(value, 4 + 4 * i));
  header.writeUInt32LE(32, 76);  // the pixel format: its size, FourCC
  header.writeUInt32LE(4, 80);
  header.write('DXT5', 84, 'latin1');
  header.writeUInt32LE(0x401008, 108);  // a texture with mipmaps
  const body = Buffer.alloc(levels.reduce((a, b) => a + b, 0));
  let seed = 0x2545F491;
  const next = () => {
    seed ^= seed << 13; seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5; seed >>>= 0;
    return seed;
  };
  let at = 0;
  levels.forEach((bytes) => {
    const across = Math.sqrt(bytes / 16);
    for (let by = 0; by < across; by++) {
      for (let bx = 0; bx < across; bx++) {
        const u = bx / across;
        const v = by / across;
        body[at] = Math.round(255 * u);
        body[at + 1] = Math.round(255 * v);
        for (let i = 2; i < 8; i++) body[at + i] = next() & 0xFF;
        const red = Math.round(31 * u);
        const green = Math.round(63 * v);
        body.writeUInt16LE((red << 11) | (green << 5) | 31, at + 8);
        body.writeUInt16LE(((31 - red) << 11) | ((63 - green) << 5), at + 10);
        body.writeUInt32LE(next(), at + 12);
        at += 16;
      }
    }
  });
  return Buffer.concat([header, body]);
}

function textureArchive() {
  const folder = path.join(work, 'texture');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'big.dds'), dxt5Texture(2048));
  fs.writeFileSync(path.join(folder, 'Stream.xml'),
    '<?xml version="1.0" encoding="utf-8" standalone="yes" ?>\n<StreamMap>\n' +
    '  <Resource><Type>Texture</Type><Name>textures/big.dds</Name><Path>big.dds</Path>' +
    '<Header>00000000000000000000</Header></Resource>\n</StreamMap>\n');
  const archive = path.join(work, 'texture.sds');
  fs.rmSync(archive, { force: true });
  execFileSync(morvane, ['c', '-o', archive, path.join(folder, 'Stream.xml')], { stdio: 'ignore' });
  return archive;
}

const browser = await launchBrowser();
const lines = [];

// First rows, rows in the document, peak memory.
{
  const server = await serve(smallArchive);
  const page = await open(browser, server);
  const firstRows = [];
  for (let run = 0; run < runs; run++) {
    // The first navigation traded the token for the cookie; these open the
    // page as a bookmark would.
    await page.goto(new URL('/', server.url).href);
    await page.waitForSelector('body[data-ready="true"]');
    firstRows.push(await page.evaluate(() => performance.getEntriesByName('first-rows')[0].startTime));
  }
  const mostRows = await page.evaluate(async () => {
    const viewport = document.getElementById('list-viewport');
    let most = 0;
    for (let top = 0; top <= viewport.scrollHeight; top += viewport.clientHeight * 7) {
      viewport.scrollTop = top;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      most = Math.max(most, document.querySelectorAll('#list-viewport .row').length);
    }
    return most;
  });
  const count = await page.textContent('#count');
  const peak = await quit(page, server);
  lines.push(`v on ${count}:`);
  lines.push(`  first rows after navigation      ${median(firstRows).toFixed(0).padStart(6)} ms` +
    `  (runs ${spread(firstRows)})   bound 1000 ms  ${verdict(median(firstRows), 1000)}`);
  lines.push(`  most rows in the document        ${String(mostRows).padStart(6)}` +
    `     (scrolled end to end)  bound 500     ${verdict(mostRows, 500)}`);
  lines.push(`  peak RSS serving it              ${peak.toFixed(1).padStart(6)} MiB` +
    `                        bound 150 MB  ${verdict(peak * 1.048576, 150)}`);
}

// The preview of the large texture.
{
  const server = await serve(textureArchive());
  const page = await open(browser, server);
  const times = [];
  for (let run = 0; run < runs + 2; run++) {
    await page.evaluate(() => {
      window.benchPreview = new Promise((resolve) => {
        const preview = document.getElementById('preview');
        document.addEventListener('dblclick', () => {
          const start = performance.now();
          const observer = new MutationObserver(async () => {
            if (preview.dataset.shown !== '0-off') return;
            observer.disconnect();
            await document.getElementById('texture').decode();
            requestAnimationFrame(() => resolve(performance.now() - start));
          });
          observer.observe(preview, { attributes: true, attributeFilter: ['data-shown'] });
        }, { capture: true, once: true });
      });
    });
    await page.dblclick('#list-viewport .row');
    const time = await page.evaluate(() => window.benchPreview);
    if (run >= 2) times.push(time);  // the first two warm the caches
  }
  const facts = await page.textContent('.image-facts');
  const peak = await quit(page, server);
  lines.push(`v preview of a texture (${facts}):`);
  lines.push(`  double click to pixels shown     ${median(times).toFixed(0).padStart(6)} ms` +
    `  (runs ${spread(times)})   bound 300 ms   ${verdict(median(times), 300)}` +
    `   peak RSS ${peak.toFixed(1)} MiB`);
}

// The search through the mixed archive: a text it does not hold, so that
// every text payload is searched to its end, and a word of its scripts.
{
  const server = await serve(mixedArchive);
  const page = await open(browser, server);
  const searchFor = async (text) => {
    await page.fill('#search-text', text);
    return page.evaluate(() => new Promise((resolve) => {
      const section = document.getElementById('search');
      const button = document.getElementById('search-start');
      let start = 0;
      button.addEventListener('click', () => { start = performance.now(); }, { capture: true, once: true });
      const observer = new MutationObserver(() => {
        if (section.dataset.state !== 'done' || start === 0) return;
        observer.disconnect();
        resolve({ time: performance.now() - start, status: document.getElementById('search-status').textContent });
      });
      observer.observe(section, { attributes: true, attributeFilter: ['data-state'] });
      delete section.dataset.state;
      button.click();
    }));
  };
  const count = await page.textContent('#count');
  lines.push(`v search inside the mixed archive (${count}):`);
  for (const text of ['no such text anywhere', 'garage_42(']) {
    const times = [];
    let status = '';
    for (let run = 0; run < runs + 1; run++) {
      const answer = await searchFor(text);
      if (run >= 1) times.push(answer.time);  // the first reads the archive into the cache
      status = answer.status;
    }
    lines.push(`  "${text}": click to done ${median(times).toFixed(0).padStart(6)} ms` +
      `  (runs ${spread(times)})   bound 2000 ms  ${verdict(median(times), 2000)}   ${status}`);
  }
  const peak = await quit(page, server);
  lines.push(`  peak RSS ${peak.toFixed(1)} MiB`);
}

await browser.close();
const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
lines.push(`(${os.cpus().length} processors, load average ${load} at the end)`);
console.log(lines.join('\n'));
