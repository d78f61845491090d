/*
 * Points the engine's asset root at a temporary folder, and back again before that folder member
 * is destroyed.
 */
#include "tests/support/content_folder.h"

#include "engine/core/core.h"

namespace testsupport {

ContentFolder::ContentFolder() : folder_("dw-content"), previousRoot_(engine::AssetDatabase::Root()) {
  engine::AssetDatabase::SetRoot(folder_.Path());
}

ContentFolder::~ContentFolder() { engine::AssetDatabase::SetRoot(previousRoot_); }

}  // namespace testsupport
