// Editing from the page of `morvane v`, measured in the real browser, each
// figure beside its bound:
// - the save of one replaced 4 MiB image (the largest mipmap of the mixed
//   workload, a file of the same size chosen with the row's Replace…), from
//   the click on Save to the page showing the saved archive, against `c` of
//   the same archive on one processor (its median, given by scripts/bench.sh)
//   and beside `u -w` of the same file;
// - a 500 MB upload staged on a resource: the peak resident memory of the
//   program (VmHWM of /proc/<pid>/status, sampled every 50 ms while the
//   upload runs) above what it used before the upload.
// Usage: node bench/edit_bench.mjs <morvane> <mixed archive> <its Stream.xml> <c seconds on 1 processor> <runs> <work folder>
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from '../tests/browser/support.mjs';

const [morvane, mixedArchive, streamMap, cSecondsText, runsText, workFolder] = process.argv.slice(2);
const cSeconds = Number(cSecondsText);
const runs = Number(runsText || 3);
const work = workFolder || fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-edit-bench-'));
fs.mkdirSync(work, { recursive: true });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}`;
const verdict = (value, bound) => (value <= bound ? 'met' : 'MISSED');

// The record of the map nearest its middle whose file is a mipmap of 4 MiB
// and its 512 bytes of header: its index (that of the archive's resource,
// as scripts/bench.sh counts them for u), name and file.
function middleMipmap() {
  const text = fs.readFileSync(streamMap, 'latin1');
  const records = [...text.matchAll(/<Resource>(.*?)<\/Resource>/gs)].map((m) => m[1]);
  const field = (record, name) => (record.match(new RegExp(`<${name}>(.*?)</${name}>`)) || [])[1];
  let best = null;
  records.forEach((record, index) => {
    if (field(record, 'Type') !== 'Mipmap') return;
    const file = path.join(path.dirname(streamMap), field(record, 'Path').replaceAll('\\', '/'));
    if (fs.statSync(file).size !== (4 << 20) + 512) return;
    const distance = Math.abs(index - records.length / 2);
    if (best === null || distance < best.distance) best = { index, name: field(record, 'Name'), file, distance };
  });
  if (best === null) throw new Error(`no mipmap of 4 MiB in ${streamMap}`);
  return best;
}

// `morvane v -b archive`: its address and its process.
async function serve(archive) {
  const child = spawn(morvane, ['v', '-b', archive], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (data) => {
      output += data;
      const found = output.match(/ at (http:\/\/\S+)\n/);
      if (found) resolve(found[1]);
    });
    child.stderr.on('data', (data) => { output += data; });
    exited.then(() => reject(new Error(`morvane v ended:\n${output}`)));
  });
  return { url, child, exited };
}

async function open(browser, server) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

async function quit(page, server) {
  await page.click('#quit');
  await server.exited;
  await page.close();
}

// Shows the rows named `name` and chooses `file` with the Replace… of row #index.
async function replace(page, index, name, file) {
  await page.fill('#name-filter', name);
  await page.click(`#list-viewport .row[data-index="${index}"]`);
  await page.waitForSelector(`#facts tr[data-fact="Resource"] td:text-is("#${index}")`);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
    page.click('#facts [data-edit="replace"]')]);
  await chooser.setFiles(file);
}

const kibOf = (pid, field) => {
  const found = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+) kB`));
  return found ? Number(found[1]) : 0;
};

const browser = await launchBrowser();
const lines = { push: (line) => console.log(line) };
const mipmap = middleMipmap();
{
  // The archive counts its resources as the map does up to this one.
  const listed = execFileSync(morvane, ['l', '-j', mixedArchive], { maxBuffer: 1 << 28 }).toString()
    .split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line))
    .find((entry) => entry.index === mipmap.index);
  if (listed?.type !== 'Mipmap' || listed.name !== mipmap.name) {
    throw new Error(`#${mipmap.index} of the archive is not the mipmap ${mipmap.name}`);
  }
}
const archive = path.join(work, 'archive.sds');

// The save of one replaced mipmap, and u -w of the same file.
{
  const replacement = path.join(work, 'replacement.dds');
  const bytes = fs.readFileSync(mipmap.file);
  for (let at = 512; at < bytes.length; at += 4096) bytes[at] ^= 0x5A;  // the header kept
  fs.writeFileSync(replacement, bytes);
  const saves = [];
  const requests = [];
  const updates = [];
  for (let run = 0; run < runs; run++) {
    fs.copyFileSync(mixedArchive, archive);
    // Read once, as the page reads it before its save.
    execFileSync('cat', [archive], { stdio: ['ignore', 'ignore', 'ignore'] });
    const server = await serve(archive);
    const page = await open(browser, server);
    await replace(page, mipmap.index, mipmap.name, replacement);
    await page.waitForSelector('#changes[data-count="1"]');
    // The click's moment outlives the reload that shows the saved archive.
    await page.$eval('#edit-save', (button) => button.addEventListener('click', () => {
      sessionStorage.setItem('bench-save', String(performance.timeOrigin + performance.now()));
    }, { capture: true, once: true }));
    await page.click('#edit-save');
    const handle = await page.waitForFunction(() => {
      const start = Number(sessionStorage.getItem('bench-save'));
      // The page before the save may say "Saved" while it goes.
      if (document.body.dataset.ready !== 'true' || !start || performance.timeOrigin < start) return false;
      if (!(document.getElementById('edit-status')?.textContent || '').startsWith('Saved ')) return false;
      // The whole, and the part until the saved archive's page began to load.
      return [performance.timeOrigin + performance.now() - start, performance.timeOrigin - start];
    }, null, { polling: 'raf', timeout: 120000 });
    const [whole, request] = await handle.jsonValue();
    saves.push(whole);
    requests.push(request);
    const changes = await page.getAttribute('#changes', 'data-count');
    if (changes !== '0') throw new Error(`after the save the page shows ${changes} changes`);
    await quit(page, server);

    fs.copyFileSync(mixedArchive, archive);
    const start = process.hrtime.bigint();
    execFileSync(morvane, ['u', '-w', `#${mipmap.index}`, replacement, archive], { stdio: 'ignore' });
    updates.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const save = median(saves);
  const c = cSeconds * 1000;
  lines.push(`v save of one replaced mipmap of 4 MiB (#${mipmap.index} ${mipmap.name}) in ` +
    `${(fs.statSync(mixedArchive).size / 1048576).toFixed(0)} MiB:`);
  lines.push(`  click on Save to saved archive shown ${save.toFixed(0).padStart(6)} ms  (runs ${spread(saves)})` +
    `   bound 0.1 x c on 1 processor = ${(0.1 * c).toFixed(0)} ms  ` +
    `${Number.isFinite(c) ? verdict(save, 0.1 * c) : 'n/a'}   ratio ${(save / c).toFixed(3)}`);
  lines.push(`  of which until the saved archive's page began to load ${median(requests).toFixed(0)} ms` +
    `, then the page of the archive ${(save - median(requests)).toFixed(0)} ms`);
  lines.push(`  u -w of the same file               ${median(updates).toFixed(0).padStart(6)} ms  ` +
    `(runs ${spread(updates)})   ratio to c ${(median(updates) / c).toFixed(3)}`);
}

// A 500 MB upload staged on the same resource, the program's memory sampled.
{
  const upload = path.join(work, 'upload.bin');
  fs.rmSync(upload, { force: true });
  // Sparse but for a byte every MiB, so that its blocks are not all one.
  const descriptor = fs.openSync(upload, 'w');
  for (let at = 0; at < 500e6; at += 1 << 20) fs.writeSync(descriptor, Buffer.from([at & 0xFF]), 0, 1, at);
  fs.ftruncateSync(descriptor, 500e6);
  fs.closeSync(descriptor);
  fs.copyFileSync(mixedArchive, archive);
  const server = await serve(archive);
  const pid = server.child.pid;
  const page = await open(browser, server);
  await page.fill('#name-filter', mipmap.name);
  await page.click(`#list-viewport .row[data-index="${mipmap.index}"]`);
  const before = kibOf(pid, 'VmHWM');
  const rssBefore = kibOf(pid, 'VmRSS');
  let highest = before;
  let samples = 0;
  const sampler = setInterval(() => {
    highest = Math.max(highest, kibOf(pid, 'VmHWM'));
    samples++;
  }, 50);
  const start = performance.now();
  await replace(page, mipmap.index, mipmap.name, upload);
  await page.waitForSelector('#changes[data-count="1"]', { timeout: 300000 });
  const seconds = (performance.now() - start) / 1000;
  clearInterval(sampler);
  highest = Math.max(highest, kibOf(pid, 'VmHWM'));
  const staged = fs.readdirSync(path.dirname(archive)).filter((f) => f.startsWith('archive.sds.morvane-staging-'))
    .flatMap((f) => fs.readdirSync(path.join(path.dirname(archive), f)).map((g) =>
      fs.statSync(path.join(path.dirname(archive), f, g)).size));
  await quit(page, server);
  const above = (highest - before) / 1024;
  lines.push(`v upload of 500 MB staged on #${mipmap.index} (${seconds.toFixed(1)} s, ${samples} samples, ` +
    `staged files of ${staged.join(', ')} bytes):`);
  lines.push(`  peak memory above that before it    ${above.toFixed(1).padStart(6)} MiB` +
    `  (VmHWM ${(before / 1024).toFixed(1)} -> ${(highest / 1024).toFixed(1)} MiB, VmRSS before ` +
    `${(rssBefore / 1024).toFixed(1)})   bound 64 MB  ${verdict(above * 1.048576, 64)}`);
  fs.rmSync(upload, { force: true });
}

fs.rmSync(archive, { force: true });
await browser.close();
const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
lines.push(`(${os.cpus().length} processors, load average ${load} at the end)`);

