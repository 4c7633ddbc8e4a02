#pragma once
// The page's side of the web backend: functions of engine/backend/web/page.js, linked in with
// --js-library. Only the web backend calls them.
#include <cstdint>

extern "C" {

// Drawing (CanvasRenderer): bitmaps by id (small whole numbers, reused once freed), RGBA8 pixels
// with straight alpha, top row first.
/// The largest texture's side in pixels when the page draws through WebGL (rw_gl_draw), 0 on the
/// 2D canvas (rw_canvas_draw).
int rw_canvas_webgl();
/// A number that changes whenever the page's WebGL context is lost or given back: its textures
/// are gone then, and each must be made again.
int rw_canvas_generation();
/// With no pixels (WebGL only): a texture of that size to be filled by parts.
void rw_canvas_texture(int id, int width, int height, const std::uint8_t* rgba);
/// WebGL: pixels for the rectangle at (x, y) (from the top-left) of a texture; then its mipmaps.
void rw_canvas_texture_part(int id, int x, int y, int width, int height, const std::uint8_t* rgba);
void rw_canvas_texture_mipmaps(int id);
void rw_canvas_texture_free(int id);
/// WebGL: the texture `id` of a label, UTF-8 text in white, `pixels` high, wrapped at `wrap`
/// pixels (0: no wrap), aligned left (0), centred (1) or right (2) in a box `halfBox` pixels
/// either side of its centre; `place` gets where the texture goes in the label's space (canvas
/// pixels about the box centre, y down): left, top, width and height.
void rw_canvas_label(int id, const char* utf8, int length, int pixels, int wrap, float align, float halfBox,
                     float* place);
/// Asks for rw_canvas_idle_work(renderer) when the browser is next idle, or half a second on,
/// between frames.
void rw_canvas_idle(void* renderer);
/// 2D canvas: plays `count` floats of drawing commands; text commands point into `chars` (UTF-8).
void rw_canvas_draw(const float* commands, int count, const char* chars);
/// WebGL: clears the canvas of width x height pixels to the colour, uploads `bytes` bytes of
/// vertices in one go and draws `count` batches of them (CanvasRenderer.cpp has both layouts).
void rw_gl_draw(int width, int height, float r, float g, float b, const void* vertices, int bytes, const float* batches,
                int count);
/// The labels of the frame, one a line, for the page's text mirror.
void rw_page_texts(const char* utf8, int length);
/// Asks for rw_page_events_deliver(events) right after the frame's task (PageServices).
void rw_page_deliver_later(void* events);
/// Asks for rw_storage_flush (BrowserStorage) right after the frame's task.
void rw_storage_later();
/// Log lines and the game's events, each a letter ('i' information, 'w' warning, 'e' an event as
/// JSON, {name, fields}) and its UTF-8 text, ended by a NUL.
void rw_page_deliver(const char* records, int length);

// Layout (WebPage): the canvas's size in CSS pixels and its offset in the viewport.
void rw_page_canvas_rect(double* rect4);
/// Whether the canvas may have moved or changed size (or the device pixel ratio changed) since
/// the last call; the first call says yes.
int rw_page_layout_changed();
/// The number after `name`= in the page's address ("?seed=7&still=2"), or NaN without one.
double rw_page_option(const char* name);
/// Whether the device has a touch screen.
int rw_page_touch_screen();
/// Tells the page which object answers its questions (rimwhirl.describe()), and when the first
/// frame was drawn.
void rw_page_attach(void* page);
void rw_page_first_frame();
/// Calls frame(time stamp in milliseconds, userData) at every display refresh from the next on,
/// for as long as it returns non-zero.
void rw_page_frames(int (*frame)(double, void*), void* userData);

// Sound (WebAudio): the page starts its audio context at the first touch, click or key.
/// Asks for output at this rate, `bufferFrames` frames a callback; before the player's first
/// gesture nothing plays.
void rw_audio_open(int sampleRate, int bufferFrames);
/// Stereo frames waiting to be played; -1 while the audio has not started.
int rw_audio_queued();
void rw_audio_push(const float* stereoInterleaved, int frames);
void rw_audio_pause(int paused);
}
