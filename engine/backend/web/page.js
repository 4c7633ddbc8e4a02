// The page's side of the web backend (engine/backend/web/PageCalls.h): drawing through WebGL (2,
// else 1) or on the 2D canvas where neither is offered, the text mirror, the canvas's place on the
// page, Web Audio, and a phone's feel (vibration, the screen kept on) from the game's events.
// Linked with --js-library. "?renderer=canvas2d" (or "webgl") in the page's address asks for a
// path, for side-by-side measurements.
//
// Through WebGL, the C++ side writes a frame's vertices and batches itself (rw_gl_draw). On the 2D
// canvas, drawing commands arrive as one Float32Array a frame (CanvasRenderer.cpp writes them):
//   0 clear     r g b
//   1 image     bitmap  a b c d e f  r g b a                 (bitmap -1: a rectangle of the colour)
//   2 material  bitmap  a b c d e f  r g b a  r1 g1 b1  r2 g2 b2  x0 y0 x1 y1  shiftX shiftY  a1 a2
//   3 text      offset length  a b c d e f  px wrap align halfBox  r g b a
// a..f map a picture's unit square (y down) onto canvas pixels; colours are 0..1.

mergeInto(LibraryManager.library, {
  $RW: {
    canvas: null,
    ctx: null,
    bitmaps: null,   // id -> canvas holding the sprite's pixels
    tints: null,     // tint key -> {canvas, used}
    layouts: null,   // text key -> lines
    scratch: null,
    frame: 0,
    page: 0,
    layout: null,    // whether the canvas moved or resized (rw_page_layout_changed)
    audio: null,
    decoder: null,
    font: '"DejaVu Sans", "Helvetica Neue", Arial, sans-serif',

    mode: null,      // 'webgl2', 'webgl' or 'canvas2d'
    gl: null,        // the WebGL context and what GL draws with (RW.glSetUp)

    init: function() {
      if (RW.mode) return;
      RW.canvas = Module['canvas'] || document.querySelector('#canvas');
      const asked = new URLSearchParams(location.search).get('renderer');
      const options = {alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: true};
      const modes = ['webgl2', 'webgl'];
      for (let k = 0; k < modes.length; ++k) {
        const mode = modes[k];
        if (asked === 'canvas2d' || (asked === 'webgl' && mode === 'webgl2')) continue;
        const gl = RW.canvas.getContext(mode, options);
        if (gl && RW.glSetUp(gl, mode === 'webgl2')) {
          RW.mode = mode;
          break;
        }
      }
      if (!RW.mode) {
        RW.mode = 'canvas2d';
        RW.ctx = RW.canvas.getContext('2d', {alpha: false});
      }
      RW.bitmaps = new Map();
      RW.tints = new Map();
      RW.layouts = new Map();
    },

    text: function(ptr, length) {
      RW.decoder = RW.decoder || new TextDecoder();
      return RW.decoder.decode(HEAPU8.subarray(ptr, ptr + length));
    },

    // Work for right after the frame's task, in order, on one timer: the game's events and log
    // lines (the console is slow while developer tools listen, and the events' listeners, a
    // vibration or the wake lock, need not run inside the frame), the text mirror, the storage's
    // writes (a timer costs a frame on a phone about as much as a few items' writes).
    waiting: null,
    later: function(work) {
      if (!RW.waiting) {
        RW.waiting = [];
        setTimeout(function() {
          const all = RW.waiting;
          RW.waiting = null;
          for (let k = 0; k < all.length; ++k) all[k]();
        });
      }
      RW.waiting.push(work);
    },

    css: function(r, g, b) {
      const byte = (v) => Math.max(0, Math.min(255, Math.round(v * 255)));
      return 'rgb(' + byte(r) + ',' + byte(g) + ',' + byte(b) + ')';
    },

    // The sprite's bitmap multiplied by a colour, its alpha kept; made once per colour and
    // dropped when unused for a couple of seconds.
    tinted: function(id, r, g, b) {
      const src = RW.bitmaps.get(id);
      if (!src) return null;
      const q = (v) => Math.max(0, Math.min(255, Math.round(v * 255)));
      const key = id * 16777216 + q(r) * 65536 + q(g) * 256 + q(b);
      let entry = RW.tints.get(key);
      if (!entry) {
        const c = document.createElement('canvas');
        c.width = src.width;
        c.height = src.height;
        const x = c.getContext('2d');
        x.drawImage(src, 0, 0);
        x.globalCompositeOperation = 'multiply';
        x.fillStyle = 'rgb(' + q(r) + ',' + q(g) + ',' + q(b) + ')';
        x.fillRect(0, 0, c.width, c.height);
        x.globalCompositeOperation = 'destination-in';
        x.drawImage(src, 0, 0);
        entry = {canvas: c, used: 0, id: id};
        RW.tints.set(key, entry);
      }
      entry.used = RW.frame;
      return entry.canvas;
    },

    dropTints: function(id) {
      RW.tints.forEach(function(entry, key) {
        if (entry.id === id) RW.tints.delete(key);
      });
    },

    evict: function() {
      if (RW.frame % 60 !== 0) return;
      RW.tints.forEach(function(entry, key) {
        if (RW.frame - entry.used > 120) RW.tints.delete(key);
      });
      if (RW.layouts.size > 256) RW.layouts.clear();
    },

    // Greedy word wrap at `wrap` pixels (0: no wrap); explicit line breaks are kept.
    lines: function(ctx, text, px, wrap) {
      const key = px + ':' + wrap + ':' + text;
      let lines = RW.layouts.get(key);
      if (lines) return lines;
      lines = [];
      const paragraphs = text.split('\n');
      for (let p = 0; p < paragraphs.length; ++p) {
        // Most paragraphs fit: one measurement then, not one a word.
        if (wrap <= 0 || ctx.measureText(paragraphs[p]).width <= wrap) {
          lines.push(paragraphs[p]);
          continue;
        }
        const words = paragraphs[p].split(' ');
        let line = '';
        for (let w = 0; w < words.length; ++w) {
          const word = words[w];
          const next = line === '' ? word : line + ' ' + word;
          if (line !== '' && ctx.measureText(next).width > wrap) {
            lines.push(line);
            line = word;
          } else {
            line = next;
          }
        }
        lines.push(line);
      }
      RW.layouts.set(key, lines);
      return lines;
    },

    drawGradient: function(ctx, f, i) {
      const id = f[i + 1];
      const src = id >= 0 ? RW.bitmaps.get(id) : null;
      const w = src ? src.width : 1, h = src ? src.height : 1;
      if (!RW.scratch) RW.scratch = document.createElement('canvas');
      const s = RW.scratch;
      if (s.width < w || s.height < h) {
        s.width = Math.max(s.width, w);
        s.height = Math.max(s.height, h);
      }
      const x = s.getContext('2d');
      x.globalCompositeOperation = 'source-over';
      x.setTransform(1, 0, 0, 1, 0, 0);
      x.clearRect(0, 0, w, h);
      // The picture scrolled (it repeats), then its colour multiplied by the gradient, then its
      // alpha back, times the gradient's alpha.
      let picture = null;
      if (src) {
        picture = x.createPattern(src, 'repeat');
        picture.setTransform(new DOMMatrix([1, 0, 0, 1, f[i + 22], f[i + 23]]));
        x.fillStyle = picture;
      } else {
        x.fillStyle = '#fff';
      }
      x.fillRect(0, 0, w, h);
      const gradient = x.createLinearGradient(f[i + 18], f[i + 19], f[i + 20], f[i + 21]);
      gradient.addColorStop(0, RW.css(f[i + 12], f[i + 13], f[i + 14]));
      gradient.addColorStop(1, RW.css(f[i + 15], f[i + 16], f[i + 17]));
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = gradient;
      x.fillRect(0, 0, w, h);
      x.globalCompositeOperation = 'destination-in';
      if (picture) {
        x.fillStyle = picture;
        x.fillRect(0, 0, w, h);
      }
      const alpha = x.createLinearGradient(f[i + 18], f[i + 19], f[i + 20], f[i + 21]);
      alpha.addColorStop(0, 'rgba(0,0,0,' + Math.max(0, Math.min(1, f[i + 24])) + ')');
      alpha.addColorStop(1, 'rgba(0,0,0,' + Math.max(0, Math.min(1, f[i + 25])) + ')');
      x.fillStyle = alpha;
      x.fillRect(0, 0, w, h);
      ctx.globalAlpha = Math.max(0, Math.min(1, f[i + 11]));
      ctx.drawImage(s, 0, 0, w, h, 0, 0, 1, 1);
    },

    // Plays a queue {ring, read, count, position, step, capacity} of stereo frames into two
    // channels, stepping linearly through it when the device runs at another rate; silence while
    // it is (nearly) empty. Self-contained: the audio worklet runs its source too.
    playQueue: function(q, left, right) {
      // At the device's own rate each output frame is the next queued one, copied as it is: the
      // per-sample step and blend of two frames below took about half the callbacks' time (the
      // older node's, on the page's thread: 0.40 against 0.22-0.29 ms a frame at 4x throttle).
      if (q.step === 1 && q.position === 0) {
        const n = Math.min(left.length, Math.max(0, q.count - 1));
        for (let k = 0, j = q.read; k < n; ++k) {
          left[k] = q.ring[2 * j];
          right[k] = q.ring[2 * j + 1];
          if (++j === q.capacity) j = 0;
        }
        q.read = (q.read + n) % q.capacity;
        q.count -= n;
        left.fill(0, n);
        right.fill(0, n);
        return;
      }
      for (let k = 0; k < left.length; ++k) {
        if (q.count <= 1) {
          left[k] = right[k] = 0;
          continue;
        }
        const j = q.read, n = (j + 1) % q.capacity, t = q.position;
        left[k] = q.ring[2 * j] * (1 - t) + q.ring[2 * n] * t;
        right[k] = q.ring[2 * j + 1] * (1 - t) + q.ring[2 * n + 1] * t;
        q.position += q.step;
        const whole = Math.floor(q.position);
        q.position -= whole;
        q.read = (q.read + whole) % q.capacity;
        q.count -= whole;
      }
    },

    // Appends interleaved stereo frames to a queue; on overrun the oldest go. Returns how many went.
    pushQueue: function(q, src) {
      const frames = src.length / 2;
      // In at most three copies (the queue wraps, a push longer than the queue wraps again): a
      // frame at a time costs milliseconds on a phone when a frame pushes a tenth of a second.
      for (let done = 0, write = (q.read + q.count) % q.capacity; done < frames;) {
        const run = Math.min(frames - done, q.capacity - write);
        q.ring.set(src.subarray(2 * done, 2 * (done + run)), 2 * write);
        done += run;
        write = (write + run) % q.capacity;
      }
      q.count += frames;
      if (q.count <= q.capacity) return 0;
      const dropped = q.count - q.capacity;
      q.read = (q.read + dropped) % q.capacity;
      q.count = q.capacity;
      return dropped;
    },

    // The audio worklet's processor: the queue lives on the audio thread, the page sends it frames
    // and a 'flush'; it answers with the frames it has used up (played or dropped), every other
    // 128-frame quantum, and hands each array of frames back once queued, for the page to fill again.
    workletSource: function() {
      return 'const playQueue = ' + RW.playQueue.toString() + ';\n' +
        'const pushQueue = ' + RW.pushQueue.toString() + ';\n' +
        'class RimwhirlQueue extends AudioWorkletProcessor {\n' +
        '  constructor(options) {\n' +
        '    super();\n' +
        '    const o = options.processorOptions;\n' +
        '    this.q = {ring: new Float32Array(2 * o.capacity), read: 0, count: 0, position: 0, step: o.step, capacity: o.capacity};\n' +
        '    this.used = 0;\n' +
        '    this.quanta = 0;\n' +
        '    this.port.onmessage = (e) => {\n' +
        '      if (e.data === "flush") { this.used += this.q.count; this.q.count = 0; return; }\n' +
        '      this.used += pushQueue(this.q, e.data);\n' +
        '      this.port.postMessage(e.data, [e.data.buffer]);\n' +
        '    };\n' +
        '  }\n' +
        '  process(inputs, outputs) {\n' +
        '    const out = outputs[0];\n' +
        '    const before = this.q.count;\n' +
        '    playQueue(this.q, out[0], out[1] || out[0]);\n' +
        '    this.used += before - this.q.count;\n' +
        '    if (++this.quanta % 2 === 0) this.port.postMessage(this.used);\n' +
        '    return true;\n' +
        '  }\n' +
        '}\n' +
        'registerProcessor("rimwhirl-queue", RimwhirlQueue);\n';
    },

    // What the worklet says: how many frames it has used up, or an array of frames handed back, whose
    // whole buffer the next push fills again.
    fromWorklet: function(a, data) {
      if (typeof data === 'number') a.used = Math.max(a.used, data);
      else a.spare.push(new Float32Array(data.buffer));
    },

    // Frames waiting to be played: counted here for the old node, from the worklet's answers for
    // the worklet.
    queued: function(a) {
      return a.worklet ? Math.max(0, a.pushed - a.used) : a.count;
    },

    drawText: function(ctx, f, i, chars) {
      const text = RW.text(chars + f[i + 1], f[i + 2]);
      const px = f[i + 9], wrap = f[i + 10], align = f[i + 11], halfBox = f[i + 12];
      ctx.globalAlpha = Math.max(0, Math.min(1, f[i + 16]));
      ctx.fillStyle = RW.css(f[i + 13], f[i + 14], f[i + 15]);
      ctx.font = 'bold ' + px + 'px ' + RW.font;
      ctx.textBaseline = 'middle';
      ctx.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
      const x = align === 0 ? -halfBox : align === 2 ? halfBox : 0;
      const lines = RW.lines(ctx, text, px, wrap);
      const lineHeight = Math.round(px * 1.17);
      const top = -lines.length * lineHeight / 2;
      for (let k = 0; k < lines.length; ++k) ctx.fillText(lines[k], x, top + lineHeight * (k + 0.5));
    },

    // --- WebGL ------------------------------------------------------------------------------------
    // Pictures are textures with premultiplied alpha and mipmaps, made once per sprite version;
    // labels are textures of white text, made once per string and size. The C++ side writes the
    // frame's vertices (tints and alphas as premultiplied vertex colours) and its batches: a
    // texture's quads in a row are one draw call, the gradient material has a shader of its own.
    // A frame uploads its vertices once; programs, textures and uniforms change only when they
    // differ; nothing is allocated a frame (WebGL 1 makes views of the vertices and the gradient's
    // uniforms).
    //
    // A lost context stops the drawing; when the browser gives it back, the programs, the buffer
    // and the white texture are made again here, and the C++ side makes every texture again
    // (rw_canvas_generation).

    glSetUp: function(gl, two) {
      const g = RW.gl = {
        gl: gl, two: two, lost: false, generation: 0, textures: [], drawCalls: 0,
        textCanvas: document.createElement('canvas'),
      };
      if (!RW.glResources()) {
        RW.gl = null;
        return false;
      }
      RW.canvas.addEventListener('webglcontextlost', function(e) {
        e.preventDefault();  // else the browser never gives it back
        g.lost = true;
        g.textures = [];
        ++g.generation;
      });
      RW.canvas.addEventListener('webglcontextrestored', function() {
        if (!RW.glResources()) return;
        g.lost = false;
        ++g.generation;
      });
      return true;
    },

    // What the context draws with, made at set-up and again after a lost context comes back.
    glResources: function() {
      const g = RW.gl, gl = g.gl;
      const compile = function(vertex, fragment) {
        const program = gl.createProgram();
        const stages = [gl.VERTEX_SHADER, vertex, gl.FRAGMENT_SHADER, fragment];
        for (let k = 0; k < 4; k += 2) {
          const shader = gl.createShader(stages[k]);
          gl.shaderSource(shader, stages[k + 1]);
          gl.compileShader(shader);
          gl.attachShader(program, shader);
        }
        gl.bindAttribLocation(program, 0, 'aPos');
        gl.bindAttribLocation(program, 1, 'aUv');
        gl.bindAttribLocation(program, 2, 'aColor');
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
        const uniforms = {};
        const n = gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS);
        for (let k = 0; k < n; ++k) {
          const name = gl.getActiveUniform(program, k).name;
          uniforms[name] = gl.getUniformLocation(program, name);
        }
        return {program: program, u: uniforms, width: 0, height: 0};
      };
      // Canvas pixels (y down) in, clip space out.
      const vertex = 'attribute vec2 aPos; attribute vec2 aUv; attribute vec4 aColor; uniform vec2 uSize;' +
        'varying vec2 vUv; varying vec4 vColor;' +
        'void main() { vUv = aUv; vColor = aColor;' +
        ' gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0); }';
      g.sprite = compile(vertex, 'precision mediump float; uniform sampler2D uTex;' +
        'varying vec2 vUv; varying vec4 vColor;' +
        'void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }');
      // The picture (repeating, scrolled by the shift in picture pixels) times the gradient's
      // colour, its alpha times the gradient's; the gradient runs from p0 to p1 in picture
      // pixels, clamped beyond both. uG (a batch's 16 values): the picture's width and height
      // and the shift; colour 1 and its alpha; colour 2 and its alpha; p0 and p1.
      g.gradient = compile(vertex, 'precision highp float; uniform sampler2D uTex; uniform vec4 uG[4];' +
        'varying vec2 vUv; varying vec4 vColor;' +
        'void main() { vec2 px = vUv * uG[0].xy; vec2 d = uG[3].zw - uG[3].xy;' +
        ' vec4 c = mix(uG[1], uG[2], clamp(dot(px - uG[3].xy, d) / dot(d, d), 0.0, 1.0));' +
        ' vec4 texel = texture2D(uTex, fract((px - uG[0].zw) / uG[0].xy));' +
        ' gl_FragColor = vec4(texel.rgb * c.rgb, texel.a) * c.a; }');
      if (!g.sprite || !g.gradient) return false;
      g.program = null;
      g.bound = null;
      g.width = g.height = 0;
      g.clearR = NaN;  // the clear colour is the context's state too
      g.white = RW.glTexture(gl.createTexture());
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
      g.buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, g.buffer);
      gl.enableVertexAttribArray(0);
      gl.enableVertexAttribArray(1);
      gl.enableVertexAttribArray(2);
      // 20 bytes a vertex: x y u v (floats), the colour (4 bytes, 0..255 read as 0..1).
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 20, 0);
      gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 20, 8);
      gl.vertexAttribPointer(2, 4, gl.UNSIGNED_BYTE, true, 20, 16);
      // Every quad's two triangles, for as many quads as 16-bit indices reach (CanvasRenderer's
      // kMaxQuads): corners 0 1 2 and 2 1 3 of its four vertices.
      const kQuads = 16384, indices = new Uint16Array(kQuads * 6);
      for (let q = 0, k = 0; q < kQuads; ++q, k += 6) {
        indices[k] = 4 * q;
        indices[k + 1] = indices[k + 4] = 4 * q + 1;
        indices[k + 2] = indices[k + 3] = 4 * q + 2;
        indices[k + 5] = 4 * q + 3;
      }
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
      return true;
    },

    glTexture: function(texture) {
      const g = RW.gl, gl = g.gl;
      gl.bindTexture(gl.TEXTURE_2D, texture);
      g.bound = texture;
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      return texture;
    },

    // The texture of this id, made now or kept from before, bound.
    glTextureAt: function(id) {
      const g = RW.gl;
      const texture = g.textures[id] || (g.textures[id] = g.gl.createTexture());
      return RW.glTexture(texture);
    },

    // Mipmaps where the context can make them (WebGL 1 only for powers of two).
    glMipmaps: function(width, height) {
      const g = RW.gl, gl = g.gl;
      const power = (n) => (n & (n - 1)) === 0;
      if (!g.two && !(power(width) && power(height))) return;
      gl.generateMipmap(gl.TEXTURE_2D);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
    },

    // A label's texture: white lines laid out as the 2D path lays them out; `place` gets its
    // top-left corner and size in the label's space (canvas pixels about the box centre, y down).
    glLabel: function(id, text, px, wrap, align, halfBox, place) {
      const g = RW.gl, gl = g.gl;
      const c = g.textCanvas, x = c.getContext('2d');
      const font = 'bold ' + px + 'px ' + RW.font;
      x.font = font;
      const lines = RW.lines(x, text, px, wrap);
      const lineHeight = Math.round(px * 1.17), pad = 2;
      let width = 1;
      for (let k = 0; k < lines.length; ++k) width = Math.max(width, Math.ceil(x.measureText(lines[k]).width));
      const w = width + 2 * pad, h = lines.length * lineHeight + 2 * pad;
      const anchor = align === 0 ? -halfBox : align === 2 ? halfBox : 0;
      const left = align === 0 ? anchor - pad : align === 2 ? anchor - width - pad : -w / 2;
      const top = -lines.length * lineHeight / 2 - pad;
      HEAPF32[place >> 2] = left;
      HEAPF32[(place >> 2) + 1] = top;
      HEAPF32[(place >> 2) + 2] = w;
      HEAPF32[(place >> 2) + 3] = h;
      if (g.lost) return;
      // WebGL 2 takes the label from the canvas's top-left corner, so the canvas only grows: a
      // resize costs milliseconds on a phone. WebGL 1 takes the whole canvas.
      if (!g.two || c.width < w || c.height < h) {
        c.width = g.two ? Math.max(c.width, w) : w;
        c.height = g.two ? Math.max(c.height, h) : h;
      }
      x.clearRect(0, 0, w, h);
      x.font = font;
      x.fillStyle = '#fff';
      x.textBaseline = 'middle';
      x.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
      for (let k = 0; k < lines.length; ++k) x.fillText(lines[k], anchor - left, pad + lineHeight * (k + 0.5));
      RW.glTextureAt(id);
      if (g.two) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, c);
      else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, c);
      RW.glMipmaps(w, h);
    },

    glUse: function(p) {
      const g = RW.gl, gl = g.gl;
      if (g.program !== p) {
        gl.useProgram(p.program);
        g.program = p;
      }
      if (p.width !== g.width || p.height !== g.height) {
        gl.uniform2f(p.u.uSize, g.width, g.height);
        p.width = g.width;
        p.height = g.height;
      }
    },

    // Batches of 20 floats: program (0 sprites, 1 gradient), texture id (-1: white), first
    // quad, quad count, then for the gradient its 16 uniform values (uG).
    glDraw: function(width, height, r, gr, b, vertices, bytes, batches, count) {
      const g = RW.gl, gl = g.gl, f = HEAPF32;
      g.drawCalls = 0;
      if (g.lost) return;
      if (width !== g.width || height !== g.height) {
        gl.viewport(0, 0, width, height);
        g.width = width;
        g.height = height;
      }
      if (r !== g.clearR || gr !== g.clearG || b !== g.clearB) {
        gl.clearColor(r, gr, b, 1);
        g.clearR = r;
        g.clearG = gr;
        g.clearB = b;
      }
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (count === 0) return;
      if (g.two) gl.bufferData(gl.ARRAY_BUFFER, HEAPU8, gl.STREAM_DRAW, vertices, bytes);
      else gl.bufferData(gl.ARRAY_BUFFER, HEAPU8.subarray(vertices, vertices + bytes), gl.STREAM_DRAW);
      for (let k = 0, i = batches >> 2; k < count; ++k, i += 20) {
        const id = f[i + 1];
        const texture = id >= 0 ? g.textures[id] : g.white;
        if (!texture) continue;
        if (f[i] === 0) {
          RW.glUse(g.sprite);
        } else {
          RW.glUse(g.gradient);
          // WebGL 2 reads the 16 values in place; WebGL 1 needs a view of them.
          if (g.two) gl.uniform4fv(g.gradient.u['uG[0]'], f, i + 4, 16);
          else gl.uniform4fv(g.gradient.u['uG[0]'], f.subarray(i + 4, i + 20));
        }
        if (texture !== g.bound) {
          gl.bindTexture(gl.TEXTURE_2D, texture);
          g.bound = texture;
        }
        gl.drawElements(gl.TRIANGLES, f[i + 3] * 6, gl.UNSIGNED_SHORT, f[i + 2] * 12);
        ++g.drawCalls;
      }
    },
  },

  // A phone's feel, from the game's events (PageServices puts them on the page): a short buzz on a
  // slash, a longer one on a failure, both off with the sound switch (stored SOUND_ON 0); the
  // screen kept on while an attempt is in play and the page shown.
  $Feel: {
    kSlashMs: 15,
    kFailureMs: 120,
    inPlay: false,
    lock: null,
    asking: false,

    start: function() {
      window.addEventListener('rimwhirl-event', function(e) { Feel.on(e.detail); });
      document.addEventListener('visibilitychange', Feel.hold);
    },

    soundOn: function() {
      try {
        return window.localStorage.getItem('SOUND_ON') !== '0';
      } catch (e) {
        return true;
      }
    },

    buzz: function(ms) {
      if (typeof navigator.vibrate === 'function' && Feel.soundOn()) navigator.vibrate(ms);
    },

    on: function(event) {
      switch (event.name) {
        case 'square_slashed': Feel.buzz(Feel.kSlashMs); break;
        case 'game_over': Feel.buzz(Feel.kFailureMs); Feel.inPlay = false; break;
        case 'level_won': Feel.inPlay = false; break;
        case 'play_started': Feel.inPlay = true; break;
        default: return;
      }
      Feel.hold();
    },

    // Asks for the wake lock or lets it go, as play and the page's visibility want. The browser
    // also lets it go by itself when the page is hidden.
    hold: function() {
      const wanted = Feel.inPlay && !document.hidden;
      if (wanted && !Feel.lock && !Feel.asking && navigator.wakeLock) {
        Feel.asking = true;
        navigator.wakeLock.request('screen').then(function(lock) {
          Feel.asking = false;
          Feel.lock = lock;
          lock.addEventListener('release', function() {
            if (Feel.lock === lock) Feel.lock = null;
          });
          Feel.hold();  // play may have ended, or the page gone, while asking
        }, function() {
          Feel.asking = false;
        });
      } else if (!wanted && Feel.lock) {
        const lock = Feel.lock;
        Feel.lock = null;
        lock.release();
      }
    },
  },

  rw_canvas_webgl__deps: ['$RW'],
  rw_canvas_webgl: function() {
    RW.init();
    return RW.gl ? RW.gl.gl.getParameter(RW.gl.gl.MAX_TEXTURE_SIZE) : 0;
  },

  rw_canvas_generation__deps: ['$RW'],
  rw_canvas_generation: function() {
    return RW.gl ? RW.gl.generation : 0;
  },

  rw_canvas_texture__deps: ['$RW'],
  rw_canvas_texture: function(id, width, height, rgba) {
    RW.init();
    if (RW.gl) {
      if (RW.gl.lost) return;
      const gl = RW.gl.gl;
      const texture = RW.glTextureAt(id);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
        rgba ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null);
      texture.width = width;
      texture.height = height;
      if (rgba) RW.glMipmaps(width, height);
      return;
    }
    let c = RW.bitmaps.get(id);
    if (!c) {
      c = document.createElement('canvas');
      RW.bitmaps.set(id, c);
    }
    c.width = width;
    c.height = height;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice();
    c.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    RW.dropTints(id);
  },

  rw_canvas_texture_part__deps: ['$RW'],
  rw_canvas_texture_part: function(id, x, y, width, height, rgba) {
    const g = RW.gl;
    if (g.lost || !g.textures[id]) return;
    RW.glTexture(g.textures[id]);
    g.gl.texSubImage2D(g.gl.TEXTURE_2D, 0, x, y, width, height, g.gl.RGBA, g.gl.UNSIGNED_BYTE,
      HEAPU8.subarray(rgba, rgba + width * height * 4));
  },

  rw_canvas_texture_mipmaps__deps: ['$RW'],
  rw_canvas_texture_mipmaps: function(id) {
    const g = RW.gl, texture = g.textures[id];
    if (g.lost || !texture) return;
    RW.glTexture(texture);
    RW.glMipmaps(texture.width, texture.height);
  },

  rw_canvas_texture_free__deps: ['$RW'],
  rw_canvas_texture_free: function(id) {
    const g = RW.gl;
    if (g) {
      const texture = g.textures[id];
      if (!texture) return;
      if (g.bound === texture) g.bound = null;
      g.gl.deleteTexture(texture);
      g.textures[id] = null;
      return;
    }
    if (!RW.bitmaps) return;
    RW.bitmaps.delete(id);
    RW.dropTints(id);
  },

  // A page that draws every frame may never be idle (a game's page in headless Chromium is not):
  // then half a second on, between frames.
  rw_canvas_idle: function(renderer) {
    const work = function() { Module['_rw_canvas_idle_work'](renderer); };
    if (window.requestIdleCallback) requestIdleCallback(work, {timeout: 500});
    else setTimeout(work);
  },

  rw_canvas_label__deps: ['$RW'],
  rw_canvas_label: function(id, utf8, length, px, wrap, align, halfBox, place) {
    RW.glLabel(id, RW.text(utf8, length), px, wrap, align, halfBox, place);
  },

  rw_gl_draw__deps: ['$RW'],
  rw_gl_draw: function(width, height, r, g, b, vertices, bytes, batches, count) {
    ++RW.frame;
    RW.glDraw(width, height, r, g, b, vertices, bytes, batches, count);
  },

  rw_canvas_draw__deps: ['$RW'],
  rw_canvas_draw: function(commands, count, chars) {
    RW.init();
    ++RW.frame;
    const f = HEAPF32.subarray(commands >> 2, (commands >> 2) + count);
    const ctx = RW.ctx;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    let i = 0;
    while (i < count) {
      const op = f[i];
      if (op === 0) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        ctx.fillStyle = RW.css(f[i + 1], f[i + 2], f[i + 3]);
        ctx.fillRect(0, 0, RW.canvas.width, RW.canvas.height);
        i += 4;
        continue;
      }
      if (op === 3) {
        ctx.setTransform(f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7], f[i + 8]);
        RW.drawText(ctx, f, i, chars);
        i += 17;
        continue;
      }
      ctx.setTransform(f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7]);
      if (op === 2) {
        RW.drawGradient(ctx, f, i);
        i += 26;
        continue;
      }
      // op 1: an image, tinted unless its colour is white.
      const id = f[i + 1], r = f[i + 8], g = f[i + 9], b = f[i + 10];
      ctx.globalAlpha = Math.max(0, Math.min(1, f[i + 11]));
      if (id < 0) {
        ctx.fillStyle = RW.css(r, g, b);
        ctx.fillRect(0, 0, 1, 1);
      } else {
        const white = r >= 0.998 && g >= 0.998 && b >= 0.998;
        const src = white ? RW.bitmaps.get(id) : RW.tinted(id, r, g, b);
        if (src) ctx.drawImage(src, 0, 0, 1, 1);
      }
      i += 12;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    RW.evict();
  },

  rw_page_texts__deps: ['$RW'],
  rw_page_texts: function(utf8, length) {
    const text = RW.text(utf8, length);
    // As the game's events: the page's new paragraphs are no part of the frame.
    RW.later(function() {
      const mirror = document.getElementById('screen-text');
      if (!mirror) return;
      mirror.replaceChildren(...text.split('\n').filter((line) => line !== '').map((line) => {
        const p = document.createElement('p');
        p.textContent = line;
        return p;
      }));
    });
  },

  // BrowserStorage's waiting writes, on the same timer as the rest of what follows the frame.
  rw_storage_later__deps: ['$RW'],
  rw_storage_later: function() {
    RW.later(Module['rwItems'].flush);
  },

  rw_page_deliver_later__deps: ['$RW'],
  rw_page_deliver_later: function(events) {
    RW.later(function() { Module['_rw_page_events_deliver'](events); });
  },

  rw_page_deliver__deps: ['$RW'],
  rw_page_deliver: function(records, length) {
    const all = RW.text(records, length).split('\0');
    const api = window['rimwhirl'] || (window['rimwhirl'] = {});
    for (let k = 0; k + 1 < all.length; ++k) {
      const kind = all[k][0], text = all[k].slice(1);
      if (kind === 'w') console.warn(text);
      else if (kind === 'i') console.info(text);
      else {
        const event = JSON.parse(text);
        (api['events'] || (api['events'] = [])).push(event);
        window.dispatchEvent(new CustomEvent('rimwhirl-event', {detail: event}));
      }
    }
  },

  rw_page_canvas_rect__deps: ['$RW'],
  rw_page_canvas_rect: function(rect) {
    // Without RW.init: the canvas gets its size before its drawing context, which then is not
    // made at the default size and again at this one.
    const r = (Module['canvas'] || document.querySelector('#canvas')).getBoundingClientRect();
    HEAPF64[rect >> 3] = r.left;
    HEAPF64[(rect >> 3) + 1] = r.top;
    HEAPF64[(rect >> 3) + 2] = r.width;
    HEAPF64[(rect >> 3) + 3] = r.height;
  },

  // Whether the canvas may have moved or changed size since the last call (true the first time):
  // asking the page for its layout every frame costs more than the rest of the frame's script.
  rw_page_layout_changed__deps: ['$RW'],
  rw_page_layout_changed: function() {
    RW.init();
    let l = RW.layout;
    if (!l) {
      l = RW.layout = {changed: true, ratio: window.devicePixelRatio};
      const mark = function() { l.changed = true; };
      new ResizeObserver(mark).observe(RW.canvas);
      window.addEventListener('resize', mark);
      window.addEventListener('orientationchange', mark);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', mark);
    }
    // A zoom changes the device pixels a CSS pixel, not always the CSS size, and not always with
    // an event (nor does a resolution media query tell in every browser): the ratio is read every
    // kRatioFrames frames, as reading it every frame cost a tenth of the steady frame's script.
    const kRatioFrames = 15;
    if (RW.frame % kRatioFrames === 0 && window.devicePixelRatio !== l.ratio) {
      l.ratio = window.devicePixelRatio;
      l.changed = true;
    }
    const changed = l.changed;
    l.changed = false;
    return changed ? 1 : 0;
  },

  rw_page_option: function(name) {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null || value === '' ? NaN : Number(value);
  },

  rw_page_touch_screen: function() {
    return (navigator.maxTouchPoints > 0 || 'ontouchstart' in window) ? 1 : 0;
  },

  rw_page_attach__deps: ['$RW', '$Feel'],
  rw_page_attach: function(page) {
    if (page && !RW.page) Feel.start();
    RW.page = page;
    const api = window['rimwhirl'] || (window['rimwhirl'] = {});
    // Whether the screen is kept on now.
    api['wakeLock'] = function() { return Feel.lock !== null; };
    api['describe'] = function() {
      if (!RW.page) return null;
      const d = JSON.parse(UTF8ToString(Module['_rw_page_describe'](RW.page)));
      d['renderer'] = RW.mode;
      if (RW.gl) {
        d['drawCalls'] = RW.gl.drawCalls;
        d['contextLost'] = RW.gl.lost;
        d['textures'] = RW.gl.textures.filter((t) => t).length;
      }
      return d;
    };
    // 'off' (switched off), 'waiting' (for the first touch, click or key), or the audio
    // context's state ('running', 'suspended'), with the frames queued for it.
    api['audio'] = function() {
      const a = RW.audio;
      if (!a) return {state: 'off', queued: 0};
      if (a.failed) return {state: 'failed', queued: 0};
      return {state: a.ctx ? a.ctx.state : 'waiting', queued: RW.queued(a),
              node: a.worklet ? 'worklet' : a.node ? 'script-processor' : 'none'};
    };
  },

  // The display's frames: the game's callback looked up once (a look-up in the function table
  // costs every frame), called while it returns true.
  rw_page_frames__deps: ['$getWasmTableEntry'],
  rw_page_frames: function(callback, userData) {
    const frame = getWasmTableEntry(callback);
    const tick = function(timeMs) {
      if (frame(timeMs, userData)) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  },

  rw_page_first_frame: function() {
    const api = window['rimwhirl'] || (window['rimwhirl'] = {});
    api['firstFrameMs'] = performance.now();
    document.documentElement.classList.add('running');
    window.dispatchEvent(new Event('rimwhirl-first-frame'));
  },

  // --- sound ------------------------------------------------------------------------------------

  rw_audio_open__deps: ['$RW'],
  rw_audio_open: function(sampleRate, bufferFrames) {
    if (RW.audio) return;
    const capacity = 16384;
    const a = RW.audio = {
      rate: sampleRate, bufferFrames: bufferFrames, ctx: null, node: null, worklet: false, ready: false,
      paused: false, failed: false,
      // The old node's queue, on this thread; the worklet keeps its own and counts what it used.
      ring: new Float32Array(2 * capacity), read: 0, count: 0, step: 1, position: 0, capacity: capacity,
      pushed: 0, used: 0, spare: [],
    };
    // Where worklets are missing (or not allowed: they need a secure page), the deprecated
    // ScriptProcessorNode, a callback of bufferFrames on this thread.
    const scriptProcessor = function() {
      const node = a.ctx.createScriptProcessor(a.bufferFrames, 0, 2);
      node.onaudioprocess = function(event) {
        RW.playQueue(a, event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      };
      node.connect(a.ctx.destination);
      a.node = node;
      a.ready = true;
    };
    const makeContext = function() {
      const Context = window.AudioContext || window.webkitAudioContext;
      try {
        a.ctx = new Context({sampleRate: a.rate, latencyHint: 'interactive'});
      } catch (e) {
        a.ctx = new Context();
      }
      a.step = a.rate / a.ctx.sampleRate;
    };
    // A worklet that does not load within kWorkletSeconds (headless Chromium without a sound
    // device never finishes loading one) gives way to the older node rather than leave the game
    // mute, on a new context: the stuck one would never resume after a suspension.
    const kWorkletSeconds = 1;
    const worklet = function() {
      const url = URL.createObjectURL(new Blob([RW.workletSource()], {type: 'text/javascript'}));
      let late = false;
      const timer = setTimeout(function() {
        late = true;
        console.info('rimwhirl: the audio worklet did not load within ' + kWorkletSeconds + ' s, the older audio node instead');
        const stuck = a.ctx;
        makeContext();
        stuck.close().catch(function() {});
        scriptProcessor();
        if (a.paused) a.ctx.suspend();
      }, kWorkletSeconds * 1000);
      a.ctx.audioWorklet.addModule(url).then(function() {
        clearTimeout(timer);
        if (late) return;
        const node = new AudioWorkletNode(a.ctx, 'rimwhirl-queue', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
          processorOptions: {step: a.step, capacity: capacity},
        });
        node.port.onmessage = function(e) { RW.fromWorklet(a, e.data); };
        node.connect(a.ctx.destination);
        a.node = node;
        a.worklet = true;
        a.ready = true;
      }, function(e) {
        clearTimeout(timer);
        if (late) return;
        console.warn('rimwhirl: no audio worklet (' + e + '), the older audio node instead');
        scriptProcessor();
      });
    };
    // Browsers allow sound from a touch, click or key on: start there, and wake it up again
    // after the system suspended it.
    const start = function() {
      if (a.failed || a.paused) return;
      if (a.ctx) {
        if (a.ctx.state === 'suspended') a.ctx.resume();
        return;
      }
      try {
        makeContext();
        if (a.ctx.audioWorklet && typeof AudioWorkletNode === 'function') worklet();
        else scriptProcessor();
        a.ctx.resume();
      } catch (e) {
        a.failed = true;
        console.warn('rimwhirl: no sound: ' + e);
      }
    };
    ['touchend', 'mousedown', 'keydown', 'pointerup'].forEach(function(type) {
      window.addEventListener(type, start, {capture: true, passive: true});
    });
  },

  rw_audio_queued__deps: ['$RW'],
  rw_audio_queued: function() {
    const a = RW.audio;
    if (!a || !a.ctx || !a.ready || a.paused || a.ctx.state !== 'running') return -1;
    return RW.queued(a);
  },

  rw_audio_push__deps: ['$RW'],
  rw_audio_push: function(samples, frames) {
    const a = RW.audio;
    if (!a || !a.ready) return;
    const src = HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2);
    a.pushed += frames;
    // The older node's queue copies from the heap at once; the worklet is handed the frames in an
    // array of its own, one it handed back before where there is one (a new array of the frame's
    // samples each frame cost 0.5 ms a frame at 4x throttle). A push is at most a tenth of a second.
    if (a.worklet) {
      let copy = a.spare.pop();
      if (!copy || copy.length < src.length) copy = new Float32Array(Math.max(src.length, 2 * Math.ceil(a.rate / 10)));
      copy.set(src);
      a.node.port.postMessage(copy.subarray(0, src.length), [copy.buffer]);
    } else {
      RW.pushQueue(a, src);
    }
  },

  rw_audio_pause__deps: ['$RW'],
  rw_audio_pause: function(paused) {
    const a = RW.audio;
    if (!a) return;
    a.paused = !!paused;
    a.count = 0;
    a.used = a.pushed;
    if (a.worklet) a.node.port.postMessage('flush');
    if (!a.ctx) return;
    if (paused) a.ctx.suspend();
    else a.ctx.resume();
  },
});
