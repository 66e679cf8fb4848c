// The base object of every algorithm and window record: a virtual destructor,
// so that an owner can release any of them through one pointer type.
#pragma once

#include <memory>

namespace platform {

// Objects are made by New<Type> factories, which return them zero-filled and
// owned by the caller; releasing the owner runs the type's virtual destructor
// (a hash's wipes an object still in the middle of a message).
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
};

}  // namespace platform
