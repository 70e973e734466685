#pragma once
// The school's image list ('getimages') in ImageTable, and the storing of a
// single downloaded image ('downloadimage') with its local copy.

#include <cstdint>
#include <filesystem>
#include <string>
#include <optional>

#include "server/list_readers.h"

namespace server {

// Replaces the table's used run with one entry per element object of the
// reply's "images" array (at most ImageTableSize; an element without a
// positive id is skipped, since an id of 0 ends the run), freeing the
// pictures made before; sorts the entries by name without regard to letter
// case. nullopt, leaving the table as it was, when the reply holds no
// "images" array.
std::optional<std::int32_t> ReadImageList(const Json& root);

// The local copy of one image: ImagesFolder + id + ".json"; empty for an id
// that is not positive.
std::filesystem::path ImageCopyPath(std::int32_t imageId);

// Stores the reply of 'downloadimage' (fromServer) or an image's local copy
// in ImageTable[tableIndex]: checks the graphic against the checksum, makes
// the picture (ListHooks().imageFromBase64) and, for a server reply whose
// 'status' is exactly "ok", keeps the reply as the image's local copy.
// A null document is a copy that did not load. Returns the picture made, 0
// for none; messages other than "Cannot open JSON data." only for server
// replies. With `untold` given, the message is put there instead of shown
// (for a caller that tells many downloads' failures once).
int StoreDownloadedImage(int tableIndex, std::int32_t imageId, const Json* document, bool fromServer,
                         std::string* untold = nullptr);

// Empty hook: called once the image list was read.
std::int32_t NoteImagesDownloaded(std::int32_t unused);

}  // namespace server
