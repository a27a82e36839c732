// Where the links of a chained Ogg file lie, found with libogg's page search
// before libvorbisfile opens the file. When a later link of a chain fails to
// open, libvorbisfile keeps what it parsed of the links before it (a few
// bytes to tens of kilobytes for each file refused), while an open of one
// link alone frees everything when it fails. So the music loader opens each
// link found here on its own first, and the whole file only once all have
// opened. That holds only where libvorbisfile sees the same links: files
// whose streams would make it draw the links elsewhere are refused here, as
// are files that would make it or this search work for long.
// (In a file over 64 KiB it also searches from points inside, where it could
// take a page hidden in another page's data for one; only a file made for it
// has such a page, and it costs what was parsed, once per load.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A track made of a few pieces has a few links, and a link holds its Vorbis
// stream and perhaps a few others beside it; a file far past that is no
// track. Each link's headers are parsed twice at load, and libvorbisfile
// looks every stream's number up in a list as long as its link's, so a link
// of thousands of streams takes it minutes to open.
constexpr int MostOggLinks = 16;
constexpr int MostOggStreamsInALink = 8;
// What lies between the pages (a damaged stretch, a tag written after the
// end, a last page cut short) is skipped in both searches, and libvorbisfile
// reads it again for every 64 KiB it steps back from the end, so long
// stretches take it seconds. Each false start of the search in it (four
// bytes that begin like a page and are none) may cost a checksum over up to
// 64 KiB.
constexpr std::size_t MostBytesOutsidePages = 64 * 1024;
constexpr int MostFalseStarts = 256;

// The offsets at which the file's links begin, the first at 0: each link runs
// up to the next one's start, the last to the end of the file. A link begins
// at a beginning-of-stream page that follows a page of another kind (the
// first page of the file must be one).
//
// Nothing for a file that is no plain chain or lies past the bounds above:
// a stream whose pages stray outside its link, a stream number used twice in
// the file (libvorbisfile finds the end of a link as the first page whose
// stream is not the link's, so either one makes it cut the file elsewhere,
// where a link may then fail to open after all), or no page at all.
std::optional<std::vector<std::size_t>> FindOggLinks(std::span<const std::uint8_t> bytes);

}  // namespace platform
