#include "tools/render/frequency_response.h"

bool plot_frequency_response(const std::string&, std::string& error) {
  error = "the response plot is not available yet";
  return false;
}
