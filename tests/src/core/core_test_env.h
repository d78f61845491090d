#pragma once
// What the application-core tests share: a fresh persistent data folder per
// test with its own key-value store, a running world, and a console kept
// quiet while tests provoke errors on purpose (log captures still see them).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() {
    guard.Quiet();
    guard.UseDataFolder(data.Path());
  }

  std::string DataFile(const std::string& name) const { return data.Path(name); }

  TempFolder data{"dw-core"};
  testsupport::StateGuard guard;  // after the folder: it closes the store before the folder goes
  engine::World world;
  platform::log::Capture log;
};
