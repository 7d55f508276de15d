// Movies over FFmpeg: libavformat reads the AVI, libavcodec decodes, our own row converters (or libswscale, by
// way of RGB24) turn pictures into the asked layout, and libswresample turns the sound into 16 bits at the
// audio device's 22,050 Hz (mono stays mono, as a mono sound buffer plays at full level on both sides; anything
// else becomes stereo).
//
// The picture and the sound have a demuxer each (the file is opened twice), so the sound can be fed from a
// periodic timer while the main thread decodes pictures. The stream clock is the platform's millisecond clock
// (the backend's, virtual or not); the sound is written into a looping ring buffer a little ahead of its play
// cursor, the sample of stream time t landing where the cursor reaches it at that time, so picture and sound
// stay together.
//
// This file is the movie engine module (libvykmovieav.so, see movieengine.h): its functions are its own and
// reach the platform's only through the table; the platform's library loads it when the first movie opens.
#include "platform/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/common/movieengine.h"
#include "platform/common/moviepixels.h"
#include "platform/files.h"
#include "platform/system.h"

namespace plat {
namespace {

constexpr int kOutRate = 22050;
constexpr uint32_t kRingFrames = kOutRate;      // one second of sound
constexpr uint32_t kLeadFrames = kOutRate / 4;  // kept written ahead of the play cursor
constexpr uint32_t kFeedPeriodMs = 40;

// One demuxer with one decoder: the picture's or the sound's.
struct Track {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool flushed = false;  // the end of the file was reached and the decoder told so
  bool ended = false;    // the decoder has given its last frame

  void Close() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) avformat_close_input(&format);
    stream = -1;
  }
  AVStream* Stream() const { return format->streams[stream]; }

  bool Open(const std::string& host, AVMediaType type) {
    if (avformat_open_input(&format, host.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return false;
    for (unsigned i = 0; i < format->nb_streams; ++i)
      format->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, Stream()->codecpar) < 0) return false;
    codec->thread_count = 1;
    // Damaged data is an error rather than a picture patched over.
    codec->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet && frame;
  }

  // 1: a frame is in `frame`; 0: the end; -1: the data cannot be decoded.
  int Next() {
    for (;;) {
      int r = avcodec_receive_frame(codec, frame);
      if (r == 0) {
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) return -1;
        return 1;
      }
      if (r == AVERROR_EOF) {
        ended = true;
        return 0;
      }
      if (r != AVERROR(EAGAIN)) return -1;
      if (flushed) {
        ended = true;
        return 0;
      }
      r = av_read_frame(format, packet);
      if (r == AVERROR_EOF) {
        flushed = true;
        if (avcodec_send_packet(codec, nullptr) < 0) return -1;
        continue;
      }
      if (r < 0) return -1;
      if (packet->stream_index != stream) {
        av_packet_unref(packet);
        continue;
      }
      r = avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      if (r < 0 && r != AVERROR(EAGAIN)) return -1;
    }
  }

  bool SeekTo(int64_t timeUs) {
    AVStream* st = Stream();
    int64_t ts = av_rescale_q(timeUs, AVRational{1, 1000000}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
    if (av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream, st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0)
      return false;
    avcodec_flush_buffers(codec);
    flushed = ended = false;
    return true;
  }

  // The frame's time from the stream's start, in microseconds.
  int64_t FrameTimeUs() const {
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    if (pts == AV_NOPTS_VALUE) return -1;
    AVStream* st = Stream();
    if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
    return av_rescale_q(pts, st->time_base, AVRational{1, 1000000});
  }
};

}  // namespace

struct Movie {
  std::string host;
  MovieInfo info;
  AVRational fps{15, 1};
  int64_t frameUs = 66666;

  // The picture.
  Track video;
  SwsContext* scaler = nullptr;
  MoviePixels pixels = MoviePixels::kRgb24;
  std::vector<uint8_t> rgb;     // RGB24 pictures (also on the way to 16 bits from other layouts)
  std::vector<uint16_t> words;  // 16-bit pictures
  MovieFrame picture;
  bool havePicture = false;  // `picture` holds the frame last decoded
  int64_t pictureIndex = -1;
  int64_t pictureUs = -1;
  int64_t decodedCount = 0;  // frames decoded since the start or the last seek (stands in for missing times)
  bool pending = false;      // the frame last decoded has not been given to the stream yet
  int64_t skipUntilUs = -1;  // after a seek: pictures that end before this time are not given

  // The stream clock.
  bool running = false;
  int64_t baseUs = 0;    // the stream time when the clock last started or stopped
  uint32_t startMs = 0;  // the millisecond clock when it last started

  // The sound (its fields are guarded by `lock`, as the feed runs on the timer).
  std::mutex lock;
  Track audio;
  bool audioOpen = false;
  SwrContext* resampler = nullptr;
  int channels = 2;          // of the converted sound: 1 or 2
  std::vector<int16_t> pcm;  // converted frames waiting to be written
  size_t pcmStart = 0;
  int64_t dropFrames = 0;  // converted frames still to be thrown away (before a seek target)
  bool audioDone = false;
  SoundBuffer* ring = nullptr;
  uint32_t timer = 0;
  int64_t written = 0;  // frames written into the ring since it started
  int64_t played = 0;   // frames the play cursor has passed since it started
  uint32_t lastPlay = 0;
  int64_t endFrame = -1;  // the ring frame where the sound ends (silence follows)
};

namespace {

int64_t NowUs(const Movie* m) {
  if (!m->running) return m->baseUs;
  return m->baseUs + static_cast<int64_t>(static_cast<uint32_t>(Millis() - m->startMs)) * 1000;
}

// Planar 8-bit YUV with at most four pixels to a chroma sample across: the layouts turned into 16 bits
// straight from their planes (the chroma shifts of the layout into *across, *down; *full the JPEG range).
bool PlanarYuv(const AVFrame* f, int* across, int* down, bool* full) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  if (!d || d->nb_components != 3 || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) ||
      (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_BITSTREAM |
                   AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT)) ||
      d->log2_chroma_w > 2 || d->log2_chroma_h > 2)
    return false;
  for (int c = 0; c < 3; ++c) {
    if (d->comp[c].depth != 8 || d->comp[c].step != 1 || d->comp[c].shift != 0 || d->comp[c].plane != c)
      return false;
  }
  const AVPixelFormat from = static_cast<AVPixelFormat>(f->format);
  *across = d->log2_chroma_w;
  *down = d->log2_chroma_h;
  *full = from == AV_PIX_FMT_YUVJ420P || from == AV_PIX_FMT_YUVJ422P || from == AV_PIX_FMT_YUVJ444P ||
          from == AV_PIX_FMT_YUVJ440P || from == AV_PIX_FMT_YUVJ411P || f->color_range == AVCOL_RANGE_JPEG;
  return true;
}

// The picture of the video track's current frame in the asked layout, described by m->picture. 16 bits:
// straight from the decoder's RGB24, BGR24, 5-5-5 or planar YUV rows (any other layout goes through RGB24,
// libswscale, first) into the target's words, cut to it, when there is one, else into the movie's own.
bool ConvertPicture(Movie* m, const MovieTarget* target = nullptr) {
  AVFrame* f = m->video.frame;
  if (f->width <= 0 || f->height <= 0 || f->width > kMovieMaxSide || f->height > kMovieMaxSide) return false;
  const AVPixelFormat from = static_cast<AVPixelFormat>(f->format);
  int across = 0, down = 0;
  bool full = false;
  enum {
    kFromRgb,
    kFromBgr,
    kFrom555,
    kFromYuv,
    kOther
  } source = from == AV_PIX_FMT_RGB24              ? kFromRgb
             : from == AV_PIX_FMT_BGR24            ? kFromBgr
             : from == AV_PIX_FMT_RGB555LE         ? kFrom555
             : PlanarYuv(f, &across, &down, &full) ? kFromYuv
                                                   : kOther;
  const uint8_t* rows = f->data[0];
  int rowPitch = f->linesize[0];
  if (m->pixels == MoviePixels::kRgb24 || source == kOther) {
    m->scaler = sws_getCachedContext(m->scaler, f->width, f->height, from, f->width, f->height, AV_PIX_FMT_RGB24,
                                     SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!m->scaler) return false;
    int pitch = f->width * 3;
    m->rgb.resize(static_cast<size_t>(pitch) * f->height);
    uint8_t* planes[4] = {m->rgb.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    if (sws_scale(m->scaler, f->data, f->linesize, 0, f->height, planes, pitches) != f->height) return false;
    if (m->pixels == MoviePixels::kRgb24) {
      m->picture = MovieFrame{m->rgb.data(), f->width, f->height, pitch, MoviePixels::kRgb24};
      return true;
    }
    rows = m->rgb.data();
    rowPitch = pitch;
    source = kFromRgb;
  }
  const bool k555 = m->pixels == MoviePixels::k555;
  int width = f->width, height = f->height;
  uint16_t* words = nullptr;
  ptrdiff_t pitch = width;
  if (target) {
    // Rows no wider than the target's pitch, so that they never overlap.
    width = std::min(width, target->pitch > 0 ? std::min(target->width, target->pitch) : target->width);
    height = std::min(height, target->height);
    words = target->words;
    pitch = target->pitch > 0 ? target->pitch : width;
  } else {
    m->words.resize(static_cast<size_t>(width) * height);
    words = m->words.data();
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + static_cast<ptrdiff_t>(y) * rowPitch;
    uint16_t* out = words + y * pitch;
    if (source == kFromYuv) {
      // Two rows at once where they share their chroma row.
      const ptrdiff_t c = y >> down;
      const bool pair = y + 1 < height && ((y + 1) >> down) == c;
      moviepixels::FromYuvRows(row, pair ? row + rowPitch : nullptr, f->data[1] + c * f->linesize[1],
                               f->data[2] + c * f->linesize[2], across, out, pair ? out + pitch : nullptr, width,
                               full, k555);
      y += pair;
    } else if (source == kFrom555) {
      moviepixels::From555(reinterpret_cast<const uint16_t*>(row), out, width, k555);
    } else {
      moviepixels::FromRgb24(row, out, width, source == kFromBgr, k555);
    }
  }
  m->picture =
      MovieFrame{reinterpret_cast<const uint8_t*>(words), width, height, static_cast<int>(pitch * 2), m->pixels};
  return true;
}

// The target a picture is written into: only for 16-bit pictures, and only one with room for a pixel.
const MovieTarget* UsableTarget(const Movie* m, const MovieTarget* target) {
  if (!target || !target->words || target->width <= 0 || target->height <= 0 || target->pitch < 0 ||
      m->pixels == MoviePixels::kRgb24)
    return nullptr;
  return target;
}

// The current frame's picture into *out: into the target when there is one (the movie's own picture is then
// no longer the one described), else the movie's own, converted once.
bool GivePicture(Movie* m, const MovieTarget* target, MovieFrame* out) {
  if (const MovieTarget* t = UsableTarget(m, target)) {
    m->havePicture = false;
    if (!ConvertPicture(m, t)) return false;
  } else if (!m->havePicture) {
    if (!ConvertPicture(m)) return false;
    m->havePicture = true;
  }
  *out = m->picture;
  return true;
}

// Decodes the next picture: 1 decoded (its index and time noted), 0 the end, -1 an error.
int DecodePicture(Movie* m, bool convert) {
  int r = m->video.Next();
  if (r <= 0) return r;
  int64_t us = m->video.FrameTimeUs();
  if (us < 0) us = m->decodedCount * m->frameUs;
  ++m->decodedCount;
  m->pictureUs = us;
  m->pictureIndex =
      av_rescale_q_rnd(us, AVRational{1, 1000000}, av_inv_q(m->fps), static_cast<AVRounding>(AV_ROUND_NEAR_INF));
  m->havePicture = false;
  if (convert) {
    if (!ConvertPicture(m)) return -1;
    m->havePicture = true;
  }
  return 1;
}

bool RewindPicture(Movie* m, int64_t timeUs) {
  if (!m->video.SeekTo(timeUs)) return false;
  m->decodedCount = 0;
  m->pictureIndex = -1;
  m->pictureUs = -1;
  m->havePicture = false;
  m->pending = false;
  return true;
}

// ---- the sound ----

void CloseSound(Movie* m) {
  swr_free(&m->resampler);
  m->audio.Close();
  m->audioOpen = false;
}

bool OpenSound(Movie* m) {
  if (!m->audio.Open(m->host, AVMEDIA_TYPE_AUDIO)) {
    CloseSound(m);
    return false;
  }
  AVCodecContext* c = m->audio.codec;
  m->channels = c->ch_layout.nb_channels == 1 ? 1 : 2;
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, m->channels);
  AVChannelLayout in;
  if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || c->ch_layout.nb_channels <= 0)
    av_channel_layout_default(&in, std::max(1, c->ch_layout.nb_channels));
  else
    av_channel_layout_copy(&in, &c->ch_layout);
  int r = swr_alloc_set_opts2(&m->resampler, &outLayout, AV_SAMPLE_FMT_S16, kOutRate, &in, c->sample_fmt,
                              c->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&outLayout);
  if (r < 0 || c->sample_rate <= 0 || swr_init(m->resampler) < 0) {
    CloseSound(m);
    return false;
  }
  m->audioOpen = true;
  return true;
}

// Converts the next sound frame into `pcm`; false at the end or on an error (the rest is silence).
bool DecodeSound(Movie* m) {
  if (!m->audioOpen || m->audioDone) return false;
  int r = m->audio.Next();
  if (r <= 0) {
    m->audioDone = true;
    return false;
  }
  AVFrame* f = m->audio.frame;
  int room = swr_get_out_samples(m->resampler, f->nb_samples);
  if (room <= 0) return true;
  if (m->pcmStart > 0) {
    m->pcm.erase(m->pcm.begin(), m->pcm.begin() + static_cast<std::ptrdiff_t>(m->pcmStart));
    m->pcmStart = 0;
  }
  size_t have = m->pcm.size();
  m->pcm.resize(have + static_cast<size_t>(room) * m->channels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m->pcm.data() + have)};
  int got = swr_convert(m->resampler, out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  if (got < 0) {
    m->pcm.resize(have);
    m->audioDone = true;
    return false;
  }
  m->pcm.resize(have + static_cast<size_t>(got) * m->channels);
  while (m->dropFrames > 0 && m->pcm.size() > m->pcmStart) {
    size_t frames = (m->pcm.size() - m->pcmStart) / m->channels;
    size_t drop = static_cast<size_t>(std::min<int64_t>(m->dropFrames, static_cast<int64_t>(frames)));
    m->pcmStart += drop * m->channels;
    m->dropFrames -= static_cast<int64_t>(drop);
  }
  return true;
}

// Writes `frames` frames at ring frame `at`: the sound waiting, then silence.
void WriteRing(Movie* m, int64_t at, uint32_t frames) {
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t b1 = 0, b2 = 0;
  uint32_t frameBytes = 2 * m->channels;
  uint32_t offset = static_cast<uint32_t>(at % kRingFrames) * frameBytes;
  if (!LockSoundBuffer(m->ring, offset, frames * frameBytes, &p1, &b1, &p2, &b2)) return;
  auto fill = [m](void* part, uint32_t bytes) {
    int16_t* out = static_cast<int16_t*>(part);
    size_t samples = bytes / 2;
    while (samples > 0) {
      if (m->pcm.size() <= m->pcmStart && !DecodeSound(m) && m->pcm.size() <= m->pcmStart) {
        if (m->endFrame < 0) m->endFrame = m->written;
        std::memset(out, 0, samples * 2);
        m->written += static_cast<int64_t>(samples / m->channels);
        return;
      }
      size_t take = std::min(samples, m->pcm.size() - m->pcmStart);
      std::memcpy(out, m->pcm.data() + m->pcmStart, take * 2);
      m->pcmStart += take;
      out += take;
      samples -= take;
      m->written += static_cast<int64_t>(take / m->channels);
    }
  };
  if (p1) fill(p1, b1);
  if (p2) fill(p2, b2);
  UnlockSoundBuffer(m->ring);
}

// Keeps the ring written ahead of its play cursor; stops it once the sound has played out. Lock held.
void FeedLocked(Movie* m) {
  if (!m->ring) return;
  uint32_t play = 0, write = 0;
  if (!GetSoundBufferPosition(m->ring, &play, &write)) return;
  uint32_t frameBytes = 2 * m->channels;
  uint32_t size = kRingFrames * frameBytes;
  m->played += ((play + size - m->lastPlay) % size) / frameBytes;
  m->lastPlay = play;
  int64_t committed = m->played + ((write + size - play) % size) / frameBytes;
  if (m->written < committed) {
    // The feed fell behind (a stall): what the cursor has passed is lost; skip the same stretch of sound.
    int64_t lost = committed - m->written;
    m->dropFrames += lost;
    m->written = committed;
  }
  if (m->endFrame >= 0 && m->played >= m->endFrame) {
    StopSoundBuffer(m->ring);
    return;
  }
  int64_t want = m->played + kLeadFrames - m->written;
  if (want > 0) WriteRing(m, m->written, static_cast<uint32_t>(want));
}

void FeedTick(void* arg) {
  Movie* m = static_cast<Movie*>(arg);
  std::lock_guard<std::mutex> guard(m->lock);
  FeedLocked(m);
}

void StopSound(Movie* m) {
  uint32_t timer;
  {
    std::lock_guard<std::mutex> guard(m->lock);
    timer = m->timer;
    m->timer = 0;
  }
  if (timer) StopPeriodicTimer(timer);
  std::lock_guard<std::mutex> guard(m->lock);
  if (m->ring) {
    StopSoundBuffer(m->ring);
    ReleaseSoundBuffer(m->ring);
    m->ring = nullptr;
  }
}

void StartSound(Movie* m) {
  {
    std::lock_guard<std::mutex> guard(m->lock);
    if (!m->audioOpen || m->audioDone || !AudioDeviceOpen()) return;
    WaveFormat format;
    format.channels = static_cast<uint16_t>(m->channels);
    format.samplesPerSec = kOutRate;
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(2 * m->channels);
    format.avgBytesPerSec = kOutRate * format.blockAlign;
    m->ring = CreateSoundBuffer(format, kRingFrames * format.blockAlign);
    if (!m->ring) return;
    m->written = m->played = 0;
    m->lastPlay = 0;
    m->endFrame = -1;
    WriteRing(m, 0, kLeadFrames);
    PlaySoundBuffer(m->ring, true);
  }
  m->timer = StartPeriodicTimer(kFeedPeriodMs, FeedTick, m);
}

bool SeekSound(Movie* m, int64_t timeUs) {
  std::lock_guard<std::mutex> guard(m->lock);
  if (!m->audioOpen) return true;
  m->pcm.clear();
  m->pcmStart = 0;
  m->audioDone = false;
  if (!m->audio.SeekTo(timeUs)) {
    m->audioDone = true;
    return false;
  }
  swr_close(m->resampler);
  swr_init(m->resampler);
  // The seek lands on or before the time: decode the first frame to learn where, and drop up to the time.
  int r = m->audio.Next();
  if (r <= 0) {
    m->audioDone = true;
    return true;
  }
  int64_t at = m->audio.FrameTimeUs();
  m->dropFrames = at >= 0 && at < timeUs ? (timeUs - at) * kOutRate / 1000000 : 0;
  AVFrame* f = m->audio.frame;
  int room = swr_get_out_samples(m->resampler, f->nb_samples);
  if (room > 0) {
    m->pcm.resize(static_cast<size_t>(room) * m->channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m->pcm.data())};
    int got = swr_convert(m->resampler, out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    m->pcm.resize(got > 0 ? static_cast<size_t>(got) * m->channels : 0);
    size_t frames = m->pcm.size() / m->channels;
    size_t drop = static_cast<size_t>(std::min<int64_t>(m->dropFrames, static_cast<int64_t>(frames)));
    m->pcmStart = drop * m->channels;
    m->dropFrames -= static_cast<int64_t>(drop);
  }
  return true;
}

void EngineRelease(Movie* m);

Movie* EngineOpen(std::string_view gamePath) {
  std::string host;
  if (!ResolvePath(gamePath, &host)) return nullptr;
  if (detail::Installed() && detail::Current().FileFault(detail::FileOp::Open, host)) {
    Trace("file-fault open %s", host.c_str());
    return nullptr;
  }
  if (!FileExists(gamePath)) return nullptr;
  av_log_set_level(AV_LOG_QUIET);
  Movie* m = new Movie;
  m->host = host;
  if (!m->video.Open(host, AVMEDIA_TYPE_VIDEO)) {
    EngineRelease(m);
    return nullptr;
  }
  AVStream* st = m->video.Stream();
  AVCodecParameters* par = st->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMovieMaxSide || par->height > kMovieMaxSide) {
    EngineRelease(m);
    return nullptr;
  }
  AVRational fps = st->avg_frame_rate;
  if (fps.num <= 0 || fps.den <= 0) fps = st->r_frame_rate;
  if (fps.num <= 0 || fps.den <= 0) fps = av_inv_q(st->time_base);
  if (fps.num <= 0 || fps.den <= 0) fps = AVRational{15, 1};
  m->fps = fps;
  m->frameUs = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(fps), AVRational{1, 1000000}));
  m->info.width = par->width;
  m->info.height = par->height;
  m->info.rate = fps.num;
  m->info.scale = fps.den;
  m->info.frameCount = st->nb_frames > 0                ? st->nb_frames
                       : st->duration != AV_NOPTS_VALUE ? av_rescale_q(st->duration, st->time_base, av_inv_q(fps))
                                                        : 0;
  m->info.hasAudio = OpenSound(m);
  return m;
}

void EngineRelease(Movie* m) {
  if (!m) return;
  StopSound(m);
  {
    std::lock_guard<std::mutex> guard(m->lock);
    CloseSound(m);
  }
  sws_freeContext(m->scaler);
  m->video.Close();
  delete m;
}

MovieInfo EngineInfo(const Movie* m) { return m ? m->info : MovieInfo{}; }

void EngineSetPixels(Movie* m, MoviePixels pixels) {
  if (!m || m->pixels == pixels) return;
  m->pixels = pixels;
  if (m->havePicture && !ConvertPicture(m)) m->havePicture = false;
}

bool EngineFrame(Movie* m, int64_t index, MovieFrame* out, const MovieTarget* target) {
  if (!m || index < 0) return false;
  if (index < m->pictureIndex || (m->pictureIndex < 0 && m->decodedCount > 0)) {
    if (!RewindPicture(m, 0)) return false;
  }
  // Decode forward until the next picture would lie past the index; the last one at or before it is shown.
  while (m->pictureIndex < index) {
    if (m->video.ended) break;
    int r = DecodePicture(m, false);
    if (r < 0) return false;
    if (r == 0) break;
    if (m->pictureIndex >= index) break;
  }
  if (m->pictureIndex < 0) return false;
  if (m->pictureIndex > index) return false;  // the file has no picture for this index yet (cannot happen in AVI)
  if (m->pictureIndex < index && m->video.ended) return false;
  return GivePicture(m, target, out);
}

bool EngineRun(Movie* m) {
  if (!m) return false;
  if (m->running) return true;
  m->startMs = Millis();
  m->running = true;
  StartSound(m);
  return true;
}

void EngineStop(Movie* m) {
  if (!m || !m->running) return;
  m->baseUs = NowUs(m);
  m->running = false;
  StopSound(m);
}

bool EngineRunning(const Movie* m) { return m && m->running; }

bool EngineSeek(Movie* m, int64_t timeUs) {
  if (!m) return false;
  if (timeUs < 0) timeUs = 0;
  bool wasRunning = m->running;
  if (wasRunning) EngineStop(m);
  bool ok = RewindPicture(m, timeUs);
  m->skipUntilUs = timeUs;
  m->baseUs = timeUs;
  SeekSound(m, timeUs);
  if (wasRunning) EngineRun(m);
  return ok;
}

int64_t EngineTime(const Movie* m) { return m ? NowUs(m) : 0; }

StreamUpdate EngineUpdate(Movie* m, MovieFrame* out, const MovieTarget* target) {
  if (!m || !m->running) return StreamUpdate::Error;
  // The next picture that is not over yet at the stream's time (after a seek: at the seek's target).
  for (;;) {
    if (!m->pending) {
      int64_t lastEnds = m->pictureUs >= 0 ? m->pictureUs + m->frameUs : -1;
      int r = DecodePicture(m, false);
      if (r < 0) return StreamUpdate::Error;
      if (r == 0) {
        // The stream ends when its last picture's time is over (its sound plays to there).
        int64_t now = NowUs(m);
        if (lastEnds > now) Sleep(static_cast<uint32_t>((lastEnds - now + 999) / 1000));
        return StreamUpdate::End;
      }
      m->pending = true;
    }
    int64_t ends = m->pictureUs + m->frameUs;
    int64_t now = NowUs(m);
    if (ends <= m->skipUntilUs || ends <= now) {
      m->pending = false;  // too late: skipped
      continue;
    }
    break;
  }
  m->skipUntilUs = -1;
  int64_t now = NowUs(m);
  if (m->pictureUs > now) Sleep(static_cast<uint32_t>((m->pictureUs - now + 999) / 1000));
  m->pending = false;
  return GivePicture(m, target, out) ? StreamUpdate::Frame : StreamUpdate::Error;
}

const detail::MovieEngine kEngine = {EngineOpen,  EngineRelease, EngineInfo,  EngineSetPixels,
                                     EngineFrame, EngineRun,     EngineStop,  EngineRunning,
                                     EngineSeek,  EngineTime,    EngineUpdate};

}  // namespace
}  // namespace plat

extern "C" __attribute__((visibility("default"))) const plat::detail::MovieEngine* VykMovieEngine() {
  return &plat::kEngine;
}
