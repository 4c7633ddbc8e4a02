// The page's side of the leaderboard's transport (engine/backend/web/FetchTransport.h), linked with
// --js-library: the board's requests by fetch on the page's own origin, their answers back into the
// wasm (rw_board_answered) as they come, between frames.
//
// Whether the page's origin serves a board is asked once, as the page's script loads: a HEAD of the
// page's own address, whose answer from rimwhirl-server carries the header "Rimwhirl-Board" (a
// plain static server's does not). main() waits for that answer, at most kAskSeconds; it normally
// comes long before the wasm is compiled.

mergeInto(LibraryManager.library, {
  $Board: {
    kAskSeconds: 2,
    here: -1,           // 1: the origin serves a board; 0: it answered without one; -1: no answer
    closed: null,       // transports gone: their answers are dropped

    ask: function() {
      Board.closed = new Set();
      if (typeof fetch !== 'function' || typeof AbortController !== 'function') return;
      addRunDependency('rimwhirl-board');
      const stop = new AbortController();
      const timer = setTimeout(function() { stop.abort(); }, Board.kAskSeconds * 1000);
      // The (empty) body is read to its end: a response left unread counts as a request cut off.
      fetch(location.href, {method: 'HEAD', cache: 'no-store', signal: stop.signal}).then(function(response) {
        const here = response.headers.has('Rimwhirl-Board') ? 1 : 0;
        return response.text().then(function() { Board.here = here; });
      }).catch(function() {
        Board.here = -1;
      }).then(function() {
        clearTimeout(timer);
        removeRunDependency('rimwhirl-board');
      });
    },

    // Copies the answer into the wasm's memory for the call, then frees it.
    answer: function(owner, id, status, text) {
      if (Board.closed.has(owner)) return;
      const size = lengthBytesUTF8(text) + 1;
      const copy = _malloc(size);
      stringToUTF8(text, copy, size);
      Module['_rw_board_answered'](owner, id, status, copy, size - 1);
      _free(copy);
    },
  },
  $Board__postset: 'Board.ask();',

  rw_board_here__deps: ['$Board'],
  rw_board_here: function() {
    return Board.here;
  },

  // A request that waits longer than timeoutMs is given up (status 0, as when the network fails).
  // Reports (not GET) go with keepalive, so that one on its way when the page closes still arrives.
  // The token travels in the Authorization header only.
  rw_board_send__deps: ['$Board', 'malloc', 'free'],
  rw_board_send: function(owner, id, method, path, token, body, timeoutMs) {
    const verb = UTF8ToString(method), bearer = UTF8ToString(token), text = UTF8ToString(body);
    const headers = {};
    if (bearer !== '') headers['Authorization'] = 'Bearer ' + bearer;
    if (text !== '') headers['Content-Type'] = 'application/json';
    const stop = new AbortController();
    const timer = setTimeout(function() { stop.abort(); }, timeoutMs);
    fetch(UTF8ToString(path), {
      method: verb, headers: headers, body: text === '' ? undefined : text, cache: 'no-store',
      keepalive: verb !== 'GET', signal: stop.signal,
    }).then(function(response) {
      return response.text().then(function(answer) { return [response.status, answer]; });
    }).catch(function() {
      return [0, ''];
    }).then(function(got) {
      clearTimeout(timer);
      Board.answer(owner, id, got[0], got[1]);
    });
  },

  rw_board_close__deps: ['$Board'],
  rw_board_close: function(owner) {
    Board.closed.add(owner);
  },
});
