// Captures what a piece of code writes on the standard error stream: file
// descriptor 2, where libpng's default handlers print and a host's own
// messages go.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

template <typename Run>
std::string standard_error_of(Run run) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) {
    text += static_cast<char>(c);
  }
  std::fclose(capture);
  return text;
}
