#pragma once
// Talking to the maker's back-end (namespace Plimsa::SDK):
//
// - requests.h: how every back-end request is built (GetRequest,
//   GetBodyRawFromSerializeClass), sent and polled (SendRequest, UntilDone,
//   HttpPollSystem), and how its outcome is classified (ClassifyRequest),
//   with the answer record ResponseData;
// - clear_on_exit.h: ClearOnExit, the guard of a routine's "running" flag;
// - device_info.h: DeviceInfo, the device's facts and the player ids, with
//   the authentication request "player/auth/v2" (AuthenInfo);
// - plimsa_sdk.h: PlimsaSDK, the bridge to the maker's device plugin and the
//   platform (connectivity, country, advertising id, sound mode, toasts).
//
// Everything runs on the main thread; requests are routines that wait across
// frames while the transfer advances in the HTTP client's Poll, never
// blocking a frame.

#include "src/services/backend/clear_on_exit.h"
#include "src/services/backend/device_info.h"
#include "src/services/backend/plimsa_sdk.h"
#include "src/services/backend/requests.h"
