// The page of `morvane v` on an archive of many resources, measured in the
// real browser: when its first rows are on the screen (performance.now()
// from the navigation, the page's 'first-rows' mark), how many rows the
// document holds at most while the list is scrolled from end to end, and
// the program's peak memory while it serves (/usr/bin/time -v).
// Usage: node bench/view_bench.mjs <morvane> <archive> <runs>
import { spawn } from 'node:child_process';
import { launchBrowser } from '../tests/browser/support.mjs';

const [morvane, archive, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);

const child = spawn('/usr/bin/time', ['-v', morvane, 'v', '-b', archive], { stdio: ['ignore', 'pipe', 'pipe'] });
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

const browser = await launchBrowser();
const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
const firstRows = [];
for (let run = 0; run < runs; run++) {
  // The first navigation trades the token for the cookie; the later ones
  // open the page as a bookmark would.
  await page.goto(run === 0 ? url : new URL('/', url).href);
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
await page.click('#quit');
await exited;
await browser.close();

firstRows.sort((a, b) => a - b);
const median = firstRows[Math.floor(firstRows.length / 2)];
const peak = Number((errors.match(/Maximum resident set size \(kbytes\): (\d+)/) || [0, 0])[1]) / 1024;
console.log(`v on ${count}: first rows ${median.toFixed(0)} ms after navigation (median of ${runs};` +
  ` target 1000), at most ${mostRows} rows in the document while scrolled end to end,` +
  ` peak RSS ${peak.toFixed(1)} MiB (target 150)`);
