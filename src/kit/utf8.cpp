// The locale's character set, asked of the C library.
#include "kit/utf8.hpp"

#include <langinfo.h>
#include <strings.h>

namespace kit {

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

}  // namespace kit
