#pragma once
// An image object made for one piece of work and freed when it ends.

#include "platform/image.h"

namespace core {

class ScopedImage {
 public:
  explicit ScopedImage(int image = plat::kNoImage) : image_(image) {}
  ~ScopedImage() { reset(); }
  ScopedImage(const ScopedImage&) = delete;
  ScopedImage& operator=(const ScopedImage&) = delete;

  int get() const { return image_; }
  explicit operator bool() const { return image_ != plat::kNoImage; }
  void reset() {
    if (image_ != plat::kNoImage) plat::FreeImage(image_);
    image_ = plat::kNoImage;
  }

 private:
  int image_;
};

}  // namespace core
