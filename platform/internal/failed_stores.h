// The list behind TakeFailedStores, kept by file_bytes.cpp for the store
// files of each system.
#pragma once

namespace platform {

// Keeps the path of a store that failed, for the game to tell the player.
void NoteFailedStore(const char* target);

}  // namespace platform
