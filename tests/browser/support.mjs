// What the browser tests of `morvane v` share: the program started as a
// user starts it (with -b, so that it opens no browser of its own), the
// address it prints, Debian's chromium driven by playwright-core, the page
// opened and quit as a person does, and a plain HTTP client that sends
// exactly the headers a test names.
//
// A Windows build's programs run under Wine: MORVANE_WINE_RUN names
// scripts/wine-run and MORVANE_WINEPREFIX its prefix, and the paths they are
// handed are named as Windows sees them (the machine's root is drive Z:).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

// playwright-core as setup installs it (npm ci in tests/browser).
const { chromium } = await import('playwright-core').catch(() => {
  throw new Error('playwright-core is missing: run scripts/setup.sh, or npm ci in tests/browser');
});

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');

export const binary = process.env.MORVANE_BINARY || path.join(root, 'build/morvane');
const maker = process.env.MORVANE_ARCHIVE_MAKER || path.join(root, 'build/make_view_archives');

const wineRun = process.env.MORVANE_WINE_RUN;
export const underWine = Boolean(wineRun);

// The command that runs `program` with `args` on this machine.
function command(program, args) {
  return underWine ? [wineRun, [process.env.MORVANE_WINEPREFIX, program, ...args]] : [program, args];
}

// A path of this machine as the program names it.
export function programPath(file) {
  return underWine ? `Z:${file.replaceAll('/', '\\')}` : file;
}

// The archives of make_view_archives, written once into a folder of the run
// (`count`: the resources of many.sds, the maker's default when absent).
let archives = null;
export function testArchives(count) {
  if (archives === null) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-view-'));
    const [file, args] = command(maker, [programPath(folder), ...(count ? [String(count)] : [])]);
    execFileSync(file, args, { timeout: 120000 });
    archives = folder;
  }
  return archives;
}

// The runs still serving, ended by cleanUp when a test failed before it
// quit them (a run left serving would keep the test program waiting).
const running = new Set();

// Ends what the tests started and removes the archives they read. A run
// under Wine is a group of its own, which ends whole (what Wine started for
// it as well).
export function cleanUp() {
  for (const child of running) {
    try {
      if (underWine) process.kill(-child.pid, 'SIGKILL');
      else child.kill('SIGKILL');
    } catch {
      // It ended meanwhile.
    }
  }
  if (archives !== null) fs.rmSync(archives, { recursive: true, force: true });
  archives = null;
}

// A run of `morvane v -b ... <archive>` with `environment` added to its
// own: resolves once it prints the address it serves (a line that ends in
// CR LF on Windows).
export function startView(archive, options = [], environment = {}) {
  const [file, args] = command(binary, ['v', '-b', ...options, programPath(archive)]);
  const child = spawn(file, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: underWine,
    env: { ...process.env, ...environment } });
  running.add(child);
  let output = '';
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    running.delete(child);
    resolve({ code, signal, output });
  }));
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (data) => {
      output += data;
      const found = output.match(
        /Serving "[^"]*" at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+))\r?\n/);
      if (found) {
        resolve({ child, url: found[1], port: Number(found[2]), token: found[3], exited,
          output: () => output });
      }
    });
    child.stderr.on('data', (data) => { output += data; });
    exited.then(() => reject(new Error(`morvane v ended before serving:\n${output}`)));
  });
}

// chromium on PATH, or the one MORVANE_CHROMIUM names.
function findChromium() {
  if (process.env.MORVANE_CHROMIUM) return process.env.MORVANE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium is not on PATH (scripts/setup.sh installs it)');
}

export async function launchBrowser() {
  // Without the background services chromium would try the network, which
  // is closed here; as root it starts only without its sandbox.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), args });
}

// One request with exactly these headers (Host included); resolves with
// the status, headers and body.
export function request({ port, host = '127.0.0.1', method = 'GET', path: target = '/', headers = {},
  body = null }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host, port, method, path: target, headers, setHost: false,
      agent: false }, (res) => {
      let data = '';
      res.on('data', (chunk) => { data += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
    });
    req.on('error', reject);
    if (body !== null) req.write(body);
    req.end();
  });
}

// A new page of `browser` on the address `view` printed, once the page says
// it is ready; `errors` collects what its scripts report.
export async function openPage(browser, view) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.goto(view.url);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, errors };
}

// Presses Quit; resolves with how the run ended.
export async function quit(page, view) {
  await page.click('#quit');
  await page.waitForSelector('#ended', { state: 'visible' });
  return view.exited;
}

// The pixels of the <img> the preview shows, as the page draws them.
export function shownPixels(page) {
  return page.$eval('#texture', (image) => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return { width: canvas.width, height: canvas.height,
      pixels: [...context.getImageData(0, 0, canvas.width, canvas.height).data] };
  });
}

// What the archive maker decoded for level `level` of texture `n` of
// textures.sds, alpha 'on' or 'off'.
export function expectedPixels(n, level, alpha) {
  return [...fs.readFileSync(path.join(testArchives(), `textures-${n}-${level}-${alpha}.rgba`))];
}
