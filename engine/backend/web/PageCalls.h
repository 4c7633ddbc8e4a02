#pragma once
// The page's side of the web backend: functions of engine/backend/web/page.js, linked in with
// --js-library. Only the web backend calls them.
#include <cstdint>

extern "C" {

// Drawing (CanvasRenderer): bitmaps by id, RGBA8 pixels with straight alpha, top row first.
void rw_canvas_texture(int id, int width, int height, const std::uint8_t* rgba);
void rw_canvas_texture_free(int id);
/// Plays `count` floats of drawing commands; text commands point into `chars` (UTF-8).
void rw_canvas_draw(const float* commands, int count, const char* chars);
/// The labels of the frame, one a line, for the page's text mirror.
void rw_page_texts(const char* utf8, int length);

// Layout (WebPage): the canvas's size in CSS pixels and its offset in the viewport.
void rw_page_canvas_rect(double* rect4);
/// The number after `name`= in the page's address ("?seed=7&still=2"), or NaN without one.
double rw_page_option(const char* name);
/// Whether the device has a touch screen.
int rw_page_touch_screen();
/// Tells the page which object answers its questions (rimwhirl.describe()), and when the first
/// frame was drawn.
void rw_page_attach(void* page);
void rw_page_first_frame();

// Sound (WebAudio): the page starts its audio context at the first touch, click or key.
/// Asks for output at this rate, `bufferFrames` frames a callback; before the player's first
/// gesture nothing plays.
void rw_audio_open(int sampleRate, int bufferFrames);
/// Stereo frames waiting to be played; -1 while the audio has not started.
int rw_audio_queued();
void rw_audio_push(const float* stereoInterleaved, int frames);
void rw_audio_pause(int paused);
}
