#pragma once

#include <string_view>

namespace feed {

// The public web root certificate authorities that the feed client trusts, as
// concatenated PEM. Generated at build time from the distribution's bundled
// public root set; locally added roots never enter it.
std::string_view public_root_certificates_pem();

}  // namespace feed
