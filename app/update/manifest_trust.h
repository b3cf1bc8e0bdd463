#pragma once

#include <string>

// What the build trusts about the manifest (set per executable, see deployment_trust.h).
struct ManifestTrust {
    // minisign public keys in their base64 form, separated by white space, ";" or ",". When
    // there are any, every manifest must come with a signature by one of them at
    // "<manifest URL>.minisig"; when there are none, manifests are not signed.
    std::string publicKeys;
    // When the manifest cannot be reached for a network reason, start the installed version
    // instead of failing, provided that the last run completed and its files are still in place.
    bool startWhenOffline = false;
};
