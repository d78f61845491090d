#pragma once
// What every test program shares: temporary and content folders, the guard
// that puts process-wide state back after a test, in-process HTTP servers,
// a port that refuses connections, scoped environment variables, which scene
// files are levels, and the harness that kills a child
// process at a random moment of its work. Each test folder's program links
// this library once (dw_test does it); include this header, not the parts.

#include "tests/support/content_folder.h"
#include "tests/support/http_server.h"
#include "tests/support/kill_harness.h"
#include "tests/support/level_scenes.h"
#include "tests/support/refusing_port.h"
#include "tests/support/scoped_env.h"
#include "tests/support/state_guard.h"
#include "tests/support/temp_folder.h"
