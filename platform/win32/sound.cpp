// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend's sound: the system's waveform audio (winmm.dll), four buffers of 512
// samples (23 ms each) kept queued by a thread of its own that runs the shared mixer as each
// one comes back. Without a sound device, or when opening it fails, the game plays silently
// after one line on standard error.
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/shared/mixer.h"

namespace {

constexpr int BUFFERS = 4;
constexpr int FRAMES = 512;

HWAVEOUT device = nullptr;
HANDLE done = nullptr;
WAVEHDR headers[BUFFERS];
int16_t samples[BUFFERS][FRAMES];
std::mutex mixing;
bool tried = false;

void fill(WAVEHDR& h) {
    {
        std::lock_guard<std::mutex> lock(mixing);
        mixer_mix(reinterpret_cast<int16_t*>(h.lpData), FRAMES);
    }
    waveOutWrite(device, &h, sizeof h);
}

// Refills each buffer the device has played, for as long as the program runs.
void feed() {
    for (;;) {
        WaitForSingleObject(done, INFINITE);
        for (WAVEHDR& h : headers)
            if (h.dwFlags & WHDR_DONE) fill(h);
    }
}

} // namespace

bool platform_sound_open() {
    if (tried) return device != nullptr;
    tried = true;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = PLATFORM_SOUND_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = PLATFORM_SOUND_RATE * 2;
    done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MMRESULT opened = done ? waveOutOpen(&device, WAVE_MAPPER, &format,
                                         reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT)
                           : MMSYSERR_NOMEM;
    if (opened != MMSYSERR_NOERROR) {
        std::fprintf(stderr,
                     "ktotam: no sound: the system's waveform audio cannot be opened "
                     "(error %u)\n",
                     static_cast<unsigned>(opened));
        device = nullptr;
        return false;
    }
    for (int i = 0; i < BUFFERS; ++i) {
        headers[i] = WAVEHDR{};
        headers[i].lpData = reinterpret_cast<LPSTR>(samples[i]);
        headers[i].dwBufferLength = sizeof samples[i];
        waveOutPrepareHeader(device, &headers[i], sizeof headers[i]);
        fill(headers[i]);
    }
    std::thread(feed).detach();
    return true;
}

void platform_sound_play(const int16_t* s, uint32_t count, uint32_t delayMs) {
    if (!device) return;
    std::lock_guard<std::mutex> lock(mixing);
    mixer_play(s, count, static_cast<uint32_t>(uint64_t{delayMs} * PLATFORM_SOUND_RATE / 1000));
}

void platform_sound_stop() {
    if (!device) return;
    std::lock_guard<std::mutex> lock(mixing);
    mixer_stop();
}
