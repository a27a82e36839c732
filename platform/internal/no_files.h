// Whether files are left alone for a check that keeps none (KeepNoFiles in
// file_bytes.h), asked by the files of each system before every read and
// store.
#pragma once

namespace platform {

// True once KeepNoFiles was called, while the media are the rules only.
bool NoFilesKept();

}  // namespace platform
