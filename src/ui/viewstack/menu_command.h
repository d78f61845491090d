/*
 * Holds a postponed view-stack request as an object that owns copies of its arguments until
 * UIManager::Update takes it from the queue and calls Run. Run moves the callback out, so a
 * command can run only once.
 */
#pragma once
// The requests UIManager queues while a transition runs.

#include <string>
#include <utility>

#include "src/ui/viewstack/ui_manager.h"

class MenuCommand {
 public:
  virtual ~MenuCommand() = default;
  virtual void Run(UIManager& manager) = 0;
};

class PushMenuCommand : public MenuCommand {
 public:
  PushMenuCommand(std::string path, UILayer layer, UIManager::PushCallback callback)
      : path(std::move(path)), layer(layer), callback(std::move(callback)) {}
  // RunPush copies the path into its routine, which may still be waiting after this command is
  // destroyed.
  void Run(UIManager& manager) override { manager.RunPush(path, layer, std::move(callback)); }

  std::string path;
  UILayer layer;
  UIManager::PushCallback callback;
};

class PopMenuCommand : public MenuCommand {
 public:
  PopMenuCommand(UILayer layer, UIManager::PopCallback callback) : layer(layer), callback(std::move(callback)) {}
  void Run(UIManager& manager) override { manager.RunPop(layer, std::move(callback)); }

  UILayer layer;
  UIManager::PopCallback callback;
};

class GetTopMenuCommand : public MenuCommand {
 public:
  GetTopMenuCommand(UILayer layer, UIManager::TopCallback callback) : layer(layer), callback(std::move(callback)) {}
  // Answers with the top at the time it runs, so it sees the effect of requests queued before it.
  void Run(UIManager& manager) override { manager.RunGetTop(layer, std::move(callback)); }

  UILayer layer;
  UIManager::TopCallback callback;
};
