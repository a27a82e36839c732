#include "platform/internal/audio_mixer.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/file_bytes.h"
#include "platform/internal/late_files.h"
#include "platform/internal/ogg_links.h"
#include "platform/platform_options.h"

namespace platform {

float VolumeGain(int volume) {
  if (volume <= 0) return 0.0f;
  if (volume >= 255) return 1.0f;
  const double decibels = std::trunc(10.0 * std::log10(volume / 255.0) * 100.0) / 100.0;
  return static_cast<float>(std::pow(10.0, decibels / 20.0));
}

// One loaded file, shared by every handle loaded from it.
struct SoundData {
  std::string path;
  bool streamed = false;
  int channels = 0;
  int rate = 0;
  double seconds = 0.0;
  std::vector<float> pcm;            // effects: interleaved stereo at MixRate
};

namespace {

// Bytes in memory read as a file: a whole file, or one link of a chained one.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  size_t position = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  auto* reader = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const size_t left = reader->bytes.size() - reader->position;
  const size_t items = std::min(count, left / size);
  std::memcpy(out, reader->bytes.data() + reader->position, items * size);
  reader->position += items * size;
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(source);
  const auto size = static_cast<ogg_int64_t>(reader->bytes.size());
  ogg_int64_t target = offset;
  if (whence == SEEK_CUR) target += static_cast<ogg_int64_t>(reader->position);
  if (whence == SEEK_END) target += size;
  if (target < 0 || target > size) return -1;
  reader->position = static_cast<size_t>(target);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

const ov_callbacks MemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

bool IsOgg(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

// Rates and channel counts any real sound uses. A file claiming 1 Hz would be
// stretched 44,100 times over when converted to the mix rate; one claiming
// hours of sound is refused before it is converted.
constexpr int LowestRate = 4000;
constexpr int HighestRate = 384000;
constexpr int MostChannels = 8;
constexpr double LongestEffectSeconds = 600.0;

bool PlausibleFormat(int channels, long rate) {
  return channels >= 1 && channels <= MostChannels && rate >= LowestRate && rate <= HighestRate;
}

// A sample that is not a finite number becomes silence, as soon as it is
// decoded: one NaN or infinity in a damaged file would otherwise spread
// through the resampler's filter to its neighbours, and through the sum of
// the voices to every sound playing beside it.
void SilenceNonFinite(float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(samples[i])) samples[i] = 0.0f;
  }
}

// The length at MixRate of `frames` frames at `rate`.
std::int64_t AtMixRate(std::int64_t frames, long rate) { return (frames * MixRate + rate / 2) / rate; }

// SDL's converter holds back the frames its filter has not yet seen enough
// beyond, and its flush does not always give them up (not when the input
// ended on a whole packet): silence after the last frame pushes them out
// until `bytes` are there to take. What the silence itself turns into is
// for the caller to leave.
void PushOut(SDL_AudioStream* stream, int channels, std::int64_t bytes) {
  // Enough for the held-back frames of the highest rate taken (a filter over
  // about 4,500 frames at 384 kHz) and as many more in the converter's staging.
  constexpr int SilenceFrames = 1024, MostPushes = 16;
  static constexpr std::array<float, SilenceFrames * MostChannels> silence{};
  for (int push = 0; push < MostPushes && SDL_AudioStreamAvailable(stream) < bytes; ++push) {
    SDL_AudioStreamPut(stream, silence.data(), SilenceFrames * channels * static_cast<int>(sizeof(float)));
  }
}

// Converts interleaved float frames of any rate and channel count to the mix format.
bool Resample(const float* in, int frames, int channels, int rate, std::vector<float>& out) {
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), rate,
                                               AUDIO_F32SYS, MixChannels, MixRate);
  if (stream == nullptr) return false;
  const std::int64_t bytes = AtMixRate(frames, rate) * MixChannels * static_cast<std::int64_t>(sizeof(float));
  bool ok = SDL_AudioStreamPut(stream, in, frames * channels * static_cast<int>(sizeof(float))) == 0;
  if (ok) {
    PushOut(stream, channels, bytes);
    out.resize(static_cast<size_t>(bytes) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(bytes));
    ok = got >= 0;
    out.resize(static_cast<size_t>(std::max(got, 0)) / sizeof(float));
  }
  SDL_FreeAudioStream(stream);
  return ok;
}

// Every RIFF chunk must fit in the file: the WAV loader allocates what a
// chunk claims before it finds out how much is there.
bool WaveChunksFit(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  size_t at = 12;
  while (bytes.size() - at >= 8) {
    const std::uint32_t length = static_cast<std::uint32_t>(bytes[at + 4]) | static_cast<std::uint32_t>(bytes[at + 5]) << 8 |
                                 static_cast<std::uint32_t>(bytes[at + 6]) << 16 |
                                 static_cast<std::uint32_t>(bytes[at + 7]) << 24;
    if (length > bytes.size() - at - 8) return false;
    at += 8 + length + (length & 1u);
    if (at > bytes.size()) at = bytes.size();  // a pad byte missing at the very end
  }
  return true;
}

std::shared_ptr<SoundData> DecodeWave(const std::vector<std::uint8_t>& bytes) {
  if (!WaveChunksFit(bytes)) return nullptr;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return nullptr;
  SDL_AudioSpec wave{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(source, 1, &wave, &buffer, &length) == nullptr) return nullptr;
  const double seconds =
      static_cast<double>(length) / (SDL_AUDIO_BITSIZE(wave.format) / 8 * std::max<int>(wave.channels, 1)) /
      std::max(wave.freq, 1);
  if (!PlausibleFormat(wave.channels, wave.freq) || seconds > LongestEffectSeconds) {
    SDL_FreeWAV(buffer);
    return nullptr;
  }
  auto data = std::make_shared<SoundData>();
  data->channels = wave.channels;
  data->rate = wave.freq;
  // First to float at the file's own layout, then to the mix format.
  SDL_AudioCVT convert;
  bool ok = wave.channels > 0 && wave.freq > 0 &&
            SDL_BuildAudioCVT(&convert, wave.format, wave.channels, wave.freq, AUDIO_F32SYS, wave.channels,
                              wave.freq) >= 0;
  std::vector<std::uint8_t> work;
  if (ok) {
    convert.len = static_cast<int>(length);
    work.resize(static_cast<size_t>(length) * static_cast<size_t>(std::max(convert.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    convert.buf = work.data();
    ok = SDL_ConvertAudio(&convert) == 0;
  }
  SDL_FreeWAV(buffer);
  if (!ok) return nullptr;
  const int frames = convert.len_cvt / static_cast<int>(sizeof(float)) / wave.channels;
  float* const samples = reinterpret_cast<float*>(work.data());
  SilenceNonFinite(samples, static_cast<size_t>(frames) * static_cast<size_t>(wave.channels));
  if (!Resample(samples, frames, wave.channels, wave.freq, data->pcm)) return nullptr;
  data->seconds = static_cast<double>(frames) / wave.freq;
  return data;
}

bool OpensAlone(std::span<const std::uint8_t> bytes) {
  MemoryReader reader{bytes, 0};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, MemoryCallbacks) != 0) return false;
  ov_clear(&file);
  return true;
}

// Music is checked once here and then read from its file by each voice that
// plays it, so no track is held in memory. Each link of a chained file is
// opened on its own before the whole file (ogg_links.h tells why).
std::shared_ptr<SoundData> CheckVorbis(const std::vector<std::uint8_t>& bytes) {
  const auto links = FindOggLinks(bytes);
  if (!links) return nullptr;
  for (size_t link = 0; link < links->size(); ++link) {
    const size_t begin = (*links)[link];
    const size_t end = link + 1 < links->size() ? (*links)[link + 1] : bytes.size();
    if (!OpensAlone(std::span(bytes).subspan(begin, end - begin))) return nullptr;
  }
  auto data = std::make_shared<SoundData>();
  MemoryReader reader{bytes, 0};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, MemoryCallbacks) != 0) return nullptr;
  // Every section of a chained file must be a format a sound can have; the
  // first one's is the track's.
  bool ok = ov_streams(&file) >= 1;
  for (long section = 0; ok && section < ov_streams(&file); ++section) {
    const vorbis_info* info = ov_info(&file, static_cast<int>(section));
    ok = info != nullptr && PlausibleFormat(info->channels, info->rate);
  }
  const vorbis_info* info = ov_info(&file, 0);
  const double seconds = ov_time_total(&file, -1);
  ok = ok && seconds >= 0.0;
  if (ok) {
    data->streamed = true;
    data->channels = info->channels;
    data->rate = static_cast<int>(info->rate);
    data->seconds = seconds;
  }
  ov_clear(&file);
  return ok ? data : nullptr;
}

}  // namespace

// A music voice's own decoder, reading the track's file as it plays. A file
// changed since it was loaded plays as it is now, or not at all.
//
// Ogg files joined end to end are one chained track whose sections may each
// have their own channel count and rate, so the format is taken again at
// every change of section: the stereo pair picked from each section's own
// channels, and its own rate converted to the mix's.
struct VorbisStream {
  OggVorbis_File file{};
  bool open = false;
  int section = -1;  // the chained section being played; -1 before the first
  int channels = 0;  // of that section
  long rate = 0;
  SDL_AudioStream* converter = nullptr;  // only while the section is not at MixRate
  std::int64_t fed = 0;        // frames put into the converter, at its rate
  std::int64_t converted = 0;  // frames taken out of it, at MixRate
  // Stereo frames at MixRate decoded ahead of the mix, and the next of them (in samples).
  std::vector<float> ready;
  size_t readyAt = 0;
  std::vector<float> pair;  // one read's stereo frames at the section's rate, for the converter
  // Errors from the decoder since it last gave sound: a damaged file gives
  // one per lost page, a long run of them a stretch with nothing to play.
  static constexpr int MostErrorsInARow = 16;
  int errorsInARow = 0;
  bool ended = false;  // undecodable, or a section that cannot be played
  bool rewound = false;

  explicit VorbisStream(const SoundData& data) {
    std::FILE* stream = OpenFile(data.path.c_str(), "rb");
    if (stream == nullptr) return;
    open = ov_open_callbacks(stream, &file, nullptr, 0, OV_CALLBACKS_DEFAULT) == 0;
    if (!open) std::fclose(stream);
  }
  ~VorbisStream() {
    if (open) ov_clear(&file);
    if (converter != nullptr) SDL_FreeAudioStream(converter);
  }
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // Frames at MixRate; fewer than asked once a one-shot play has ended.
  int Decode(float* out, int frames, bool loop) {
    int done = 0;
    while (done < frames) {
      if (readyAt == ready.size()) {
        ready.clear();
        readyAt = 0;
        if (!Refill(loop)) break;
      }
      const size_t take = std::min(static_cast<size_t>(frames - done) * MixChannels, ready.size() - readyAt);
      std::copy_n(ready.data() + readyAt, take, out + static_cast<size_t>(done) * MixChannels);
      readyAt += take;
      done += static_cast<int>(take / MixChannels);
    }
    return done;
  }

 private:
  // Decodes on until `ready` holds something; false once the play has ended
  // and all it decoded has been handed on.
  bool Refill(bool loop) {
    while (!ended) {
      float** channelData = nullptr;
      int link = 0;
      const long got = ov_read_float(&file, &channelData, ReadFrames, &link);
      if (got < 0) {
        // A hole in the data is skipped. A stretch of nothing but errors ends
        // the play: this runs on the audio thread under the mixer's lock, and
        // every sound call of the game would wait for it.
        if (++errorsInARow >= MostErrorsInARow) ended = true;
        continue;
      }
      if (got == 0) {
        // The loop restarts at the first sample, so a track written to loop
        // seamlessly plays without a gap; a track with no samples stops.
        if (!loop || rewound || ov_pcm_seek(&file, 0) != 0) ended = true;
        rewound = true;
        continue;
      }
      rewound = false;
      errorsInARow = 0;
      if (link != section && !Follow(link)) {
        ended = true;
        continue;
      }
      Append(channelData, static_cast<int>(got));
      if (!ready.empty()) return true;
    }
    Drain();
    return !ready.empty();
  }

  // Takes the format of the section `link`; false for one no real sound has.
  bool Follow(int link) {
    const vorbis_info* info = ov_info(&file, link);
    if (info == nullptr || !PlausibleFormat(info->channels, info->rate)) return false;
    if (info->rate != rate) {
      // What the old rate's converter still holds plays out before the new section.
      Drain();
      if (info->rate != MixRate) {
        converter = SDL_NewAudioStream(AUDIO_F32SYS, MixChannels, static_cast<int>(info->rate), AUDIO_F32SYS,
                                       MixChannels, MixRate);
        if (converter == nullptr) return false;
        fed = 0;
        converted = 0;
      }
      rate = info->rate;
    }
    section = link;
    channels = info->channels;
    return true;
  }

  // One read's frames, as the stereo pair of the section's channels at MixRate.
  void Append(float* const* channelData, int frames) {
    const float* left = channelData[0];
    const float* right = channelData[channels > 1 ? 1 : 0];
    const size_t at = converter == nullptr ? ready.size() : 0;
    std::vector<float>& to = converter == nullptr ? ready : pair;
    to.resize(at + static_cast<size_t>(frames) * MixChannels);
    for (int i = 0; i < frames; ++i) {
      to[at + static_cast<size_t>(i) * 2] = left[i];
      to[at + static_cast<size_t>(i) * 2 + 1] = right[i];
    }
    SilenceNonFinite(to.data() + at, static_cast<size_t>(frames) * MixChannels);
    if (converter == nullptr) return;
    SDL_AudioStreamPut(converter, pair.data(), frames * MixChannels * static_cast<int>(sizeof(float)));
    fed += frames;
    TakeConverted();
  }

  void TakeConverted() {
    const int bytes = SDL_AudioStreamAvailable(converter);
    if (bytes <= 0) return;
    const size_t at = ready.size();
    ready.resize(at + static_cast<size_t>(bytes) / sizeof(float));
    const int got = SDL_AudioStreamGet(converter, ready.data() + at, bytes);
    ready.resize(at + (got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0));
    converted += static_cast<std::int64_t>(ready.size() - at) / MixChannels;
  }

  // Hands on the converter's last frames and forgets the format: the next
  // sound decoded takes its section's format afresh.
  void Drain() {
    if (converter != nullptr) {
      const std::int64_t length = AtMixRate(fed, rate);
      PushOut(converter, MixChannels, (length - converted) * MixChannels * static_cast<std::int64_t>(sizeof(float)));
      const size_t before = ready.size();
      TakeConverted();
      // Only the section's own length: not what the silence turned into.
      const size_t over = static_cast<size_t>(std::max<std::int64_t>(converted - length, 0)) * MixChannels;
      ready.resize(ready.size() - std::min(over, ready.size() - before));
      SDL_FreeAudioStream(converter);
      converter = nullptr;
    }
    section = -1;
    rate = 0;
  }

  static constexpr int ReadFrames = 1024;
};

struct Voice {
  bool playing = false;
  bool loop = false;
  size_t position = 0;  // effects: next frame
  std::unique_ptr<VorbisStream> stream;
};

struct Mixer::Sound {
  std::shared_ptr<SoundData> data;
  std::vector<Voice> voices;
  int nextVoice = 0;
  float gain = 1.0f;
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

Mixer::Sound* Mixer::Find(SoundHandle sound) const {
  if (sound <= 0 || static_cast<size_t>(sound) > sounds_.size()) return nullptr;
  return sounds_[static_cast<size_t>(sound) - 1].get();
}

SoundHandle Mixer::Load(const char* path, int voices) {
  if (path == nullptr) return -1;
  std::shared_ptr<SoundData> data;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& known : decoded_) {
      if (known->path == path) data = known;
    }
  }
  if (!data && CurrentMediaOptions().RulesOnly()) {
    // Named, never read: in a check of the rules only the calls count.
    data = std::make_shared<SoundData>();
    data->path = path;
  }
  if (!data) {
    auto bytes = ReadFileBytes(path);
    if (bytes) {
      data = IsOgg(*bytes) ? CheckVorbis(*bytes) : DecodeWave(*bytes);
    } else if (ArrivesLater(path)) {
      // A track still on its way: each play opens the file and stays silent
      // until it is there.
      data = std::make_shared<SoundData>();
      data->streamed = true;
    }
    if (!data) return -1;
    data->path = path;
  }
  auto sound = std::make_unique<Sound>();
  sound->data = data;
  sound->voices.resize(static_cast<size_t>(std::clamp(voices, 1, MaxVoices)));
  std::lock_guard<std::mutex> guard(lock_);
  if (std::find(decoded_.begin(), decoded_.end(), data) == decoded_.end()) decoded_.push_back(data);
  sounds_.push_back(std::move(sound));
  return static_cast<SoundHandle>(sounds_.size());
}

int Mixer::Play(SoundHandle handle, int playType) {
  std::unique_ptr<VorbisStream> stream;
  std::shared_ptr<SoundData> data;
  {
    std::lock_guard<std::mutex> guard(lock_);
    Sound* sound = Find(handle);
    if (sound == nullptr) return -1;
    data = sound->data;
  }
  // Opening a Vorbis stream parses its headers: done outside the lock so the
  // audio thread never waits for it.
  if (data->streamed) {
    stream = std::make_unique<VorbisStream>(*data);
    if (!stream->open) stream.reset();
  }
  std::lock_guard<std::mutex> guard(lock_);
  Sound* sound = Find(handle);
  Voice& voice = sound->voices[static_cast<size_t>(sound->nextVoice)];
  sound->nextVoice = (sound->nextVoice + 1) % static_cast<int>(sound->voices.size());
  voice.loop = playType == 3;
  voice.position = 0;
  voice.stream.swap(stream);
  voice.playing = !data->streamed || voice.stream != nullptr;
  return 0;
  // `stream` now holds the voice's old decoder and is released here, after the lock.
}

int Mixer::Stop(SoundHandle handle) {
  std::lock_guard<std::mutex> guard(lock_);
  Sound* sound = Find(handle);
  if (sound == nullptr) return -1;
  for (Voice& voice : sound->voices) voice.playing = false;
  return 0;
}

int Mixer::SetVolume(int volume, SoundHandle handle) {
  std::lock_guard<std::mutex> guard(lock_);
  Sound* sound = Find(handle);
  if (sound == nullptr) return -1;
  sound->gain = VolumeGain(volume);
  return 0;
}

bool Mixer::Info(SoundHandle handle, SoundInfo* info) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Sound* sound = Find(handle);
  if (sound == nullptr || info == nullptr) return false;
  info->channels = sound->data->channels;
  info->rate = sound->data->rate;
  info->seconds = sound->data->seconds;
  info->streamed = sound->data->streamed;
  return true;
}

std::string Mixer::PathOf(SoundHandle handle) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Sound* sound = Find(handle);
  return sound == nullptr ? std::string() : sound->data->path;
}

bool Mixer::IsPlaying(SoundHandle handle) const {
  std::lock_guard<std::mutex> guard(lock_);
  const Sound* sound = Find(handle);
  if (sound == nullptr) return false;
  return std::any_of(sound->voices.begin(), sound->voices.end(), [](const Voice& v) { return v.playing; });
}

void Mixer::Mix(float* out, int frames) {
  MixVoices(out, frames);
  limiter_.Process(out, frames);
}

void Mixer::MixVoices(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * MixChannels, 0.0f);
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<float>& scratch = scratch_;
  scratch.resize(static_cast<size_t>(frames) * MixChannels);
  for (auto& sound : sounds_) {
    const SoundData& data = *sound->data;
    for (Voice& voice : sound->voices) {
      if (!voice.playing) continue;
      int produced = 0;
      if (data.streamed) {
        produced = voice.stream->Decode(scratch.data(), frames, voice.loop);
      } else {
        const size_t total = data.pcm.size() / MixChannels;
        while (produced < frames && total > 0) {
          if (voice.position >= total) {
            if (!voice.loop) break;
            voice.position = 0;
          }
          const size_t take = std::min(static_cast<size_t>(frames - produced), total - voice.position);
          std::copy_n(data.pcm.begin() + static_cast<long>(voice.position * MixChannels), take * MixChannels,
                      scratch.begin() + static_cast<long>(produced) * MixChannels);
          voice.position += take;
          produced += static_cast<int>(take);
        }
      }
      if (produced < frames) voice.playing = false;
      const float gain = sound->gain;
      for (int i = 0; i < produced * MixChannels; ++i) out[i] += scratch[static_cast<size_t>(i)] * gain;
    }
  }
}

void Mixer::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  sounds_.clear();
  decoded_.clear();
}

Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

}  // namespace platform
