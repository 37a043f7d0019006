// Talks to the program that serves this page. Reading requests carry the
// cookie the address's token was traded for; changing ones are POSTs with
// the token in a header, which the server checks with the page's Origin.

const token = document.querySelector('meta[name="morvane-token"]').content;

export async function getJson(path) {
  const response = await fetch(path, { credentials: 'same-origin', cache: 'no-store' });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.json();
}

// A POST that carries `body` as text; the answer's JSON, also that of a
// refusal (400, 409), which says why.
export async function postBody(path, body) {
  const response = await fetch(path, {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'X-Morvane-Token': token, 'Content-Type': 'text/plain; charset=utf-8' },
    body,
  });
  if (!response.ok && response.status !== 400 && response.status !== 409) {
    throw new Error(`${path}: ${response.status}`);
  }
  return response.json();
}

export async function post(path) {
  const response = await fetch(path, {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'X-Morvane-Token': token },
  });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.json();
}
