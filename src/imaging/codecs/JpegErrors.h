// libjpeg's fatal errors as a jump back to the caller: libjpeg calls error_exit and expects it not
// to return. The caller sets `jump` with setjmp before every libjpeg call that may fail; the
// message of the error is in `message` after the jump.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tessarik::codecs {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The error_exit of a JpegErrorManager: keeps the message and jumps back.
[[noreturn]] inline void JumpOnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Makes `err` the error manager of `cinfo`, fatal errors jumping back, messages going to
// `onMessage`.
inline void InstallJpegErrors(JpegErrorManager& err, j_common_ptr cinfo, void (*onMessage)(j_common_ptr, int)) {
  cinfo->err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOnJpegError;
  err.pub.emit_message = onMessage;
  err.message[0] = '\0';
}

}  // namespace tessarik::codecs
