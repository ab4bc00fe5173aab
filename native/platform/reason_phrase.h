#pragma once

#include <QString>

namespace pb {

// The standard reason phrase of an HTTP status code ("Not Found" for 404), or empty text
// for a code without one. HTTP/2 answers carry no phrase of their own.
QString reason_phrase(int status);

}  // namespace pb
