// The preview of a texture or mipmap: one mip level as the program decodes
// it, in an <img>, with a choice of level, alpha on or off, and zoom.
import { getJson } from './api.js';
import { noPreview } from './preview.js';

const zooms = [1, 2, 4, 8, 16];

function labelled(text, control) {
  const label = document.createElement('label');
  label.append(text, control);
  return label;
}

// The zoom that shows the whole level in `width` pixels, at most 8 times.
function fittingZoom(levelWidth, width) {
  let chosen = 1;
  for (const zoom of zooms) if (zoom <= 8 && levelWidth * zoom <= width) chosen = zoom;
  return chosen;
}

export async function showImage(panel, row) {
  delete panel.dataset.shown;  // until this resource's level is on the screen
  const info = await getJson(`/api/image-info?n=${row}`);
  if (info.kind !== 'image') return noPreview(panel, info.reason);
  const level = document.createElement('select');
  level.id = 'mip-level';
  info.levels.forEach(([width, height], i) => {
    const option = new Option(`${i}: ${width} × ${height}`, String(i));
    level.add(option);
  });
  const alpha = document.createElement('input');
  alpha.type = 'checkbox';
  alpha.id = 'alpha';
  const zoom = document.createElement('select');
  zoom.id = 'zoom';
  for (const factor of zooms) zoom.add(new Option(`${factor}×`, String(factor)));
  const controls = document.createElement('div');
  controls.className = 'image-controls';
  controls.append(labelled('Level ', level), labelled(alpha, ' Alpha'), labelled('Zoom ', zoom));
  const facts = document.createElement('p');
  facts.className = 'image-facts';
  facts.textContent = `${info.format}, ${info.width} × ${info.height}, ` +
    `${info.levels.length} level${info.levels.length === 1 ? '' : 's'}`;
  const frame = document.createElement('div');
  frame.className = 'image-frame';
  const image = document.createElement('img');
  image.id = 'texture';
  image.alt = `Level ${level.value}`;
  const reason = document.createElement('p');
  reason.className = 'no-preview';
  reason.hidden = true;
  frame.append(image, reason);
  panel.replaceChildren(facts, controls, frame);
  zoom.value = String(fittingZoom(info.levels[0][0], Math.max(panel.clientWidth - 24, 64)));

  let shown = null;  // the blob: address of the level on the screen
  let asked = 0;
  const resize = () => {
    const [width, height] = info.levels[Number(level.value)];
    image.style.width = `${width * Number(zoom.value)}px`;
    image.style.height = `${height * Number(zoom.value)}px`;
  };
  const load = async () => {
    const number = ++asked;
    delete panel.dataset.shown;
    const response = await fetch(
      `/api/image?n=${row}&level=${level.value}&alpha=${alpha.checked ? 'on' : 'off'}`,
      { credentials: 'same-origin', cache: 'no-store' });
    if (!response.ok) throw new Error(`/api/image: ${response.status}`);
    if (number !== asked) return;
    if (!(response.headers.get('content-type') || '').startsWith('image/png')) {
      const answer = await response.json();
      image.hidden = true;
      reason.hidden = false;
      reason.textContent = `No preview: ${answer.reason}`;
      panel.dataset.shown = `${level.value}-${alpha.checked ? 'on' : 'off'}`;
      return;
    }
    const address = URL.createObjectURL(await response.blob());
    if (number !== asked) return URL.revokeObjectURL(address);
    image.onload = () => {
      if (shown !== null) URL.revokeObjectURL(shown);
      shown = address;
      panel.dataset.shown = `${level.value}-${alpha.checked ? 'on' : 'off'}`;
    };
    image.hidden = false;
    reason.hidden = true;
    resize();
    image.src = address;
  };
  const reload = () => load().catch((error) => noPreview(panel, String(error)));
  level.addEventListener('change', reload);
  alpha.addEventListener('change', reload);
  zoom.addEventListener('change', resize);
  await load();
}
