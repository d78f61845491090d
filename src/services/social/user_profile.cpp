#include "src/services/social/social.h"

namespace Plimsa {

UserProfile::UserProfile(std::string id, std::string name, std::string photoURL)
    : id_(std::move(id)), name_(std::move(name)), photoURL_(std::move(photoURL)) {}

void UserProfile::RequestAvatar(PictureCallback callback) {
  if (!callback) return;
  if (avatar_) {
    callback(avatar_);
    return;
  }
  requestTextureCallbacked_.push_back(std::move(callback));
}

void UserProfile::SetAvatar(Picture avatar) {
  avatar_ = std::move(avatar);
  if (!avatar_) return;
  // Taken first: a callback may ask again, and that call is answered at once.
  std::vector<PictureCallback> waiting = std::move(requestTextureCallbacked_);
  requestTextureCallbacked_.clear();
  for (PictureCallback& callback : waiting) callback(avatar_);
}

}  // namespace Plimsa
