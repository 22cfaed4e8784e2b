#pragma once

#include "core/error.hpp"

namespace zuna::exporter {

// A dataset that cannot be summed or written; the stage that meets it fails with its own key.
class ExportError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::exporter
