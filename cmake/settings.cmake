# One place for the values that the program compiles in and that the Windows host writes into its
# version block. Override any of them with -D at configure time.
set(MANIFEST_URL "https://updates.pelvoro.com/pelvoro2/files.json"
    CACHE STRING "Address of the update manifest (the environment variable PELVORO_MANIFEST_URL overrides it)")
set(DOWNLOAD_BASE_URL "https://downloads.pelvoro.com/app"
    CACHE STRING "Default base of the file URLs that the generator writes")
set(SITE_URL "https://www.pelvoro.com" CACHE STRING "The maker's web site, shown in the link strip")
set(COMPANY_NAME "Velmorant" CACHE STRING "CompanyName of the version block; first folder of the work directory")
set(PRODUCT_NAME "Pelvoro - Dervo ERP" CACHE STRING "ProductName of the version block; second folder of the work directory")
set(PRODUCT_VERSION "1.0.0+1" CACHE STRING "FileVersion and ProductVersion text")
set(PRODUCT_VERSION_NUMBERS "1,0,0,1" CACHE STRING "Numeric file and product version")
# Signed manifests: minisign public keys (the base64 line of each minisign.pub, separated by ";"
# or spaces). When set, every manifest must come with a valid signature by one of them at
# "<manifest URL>.minisig"; trusting an old and a new key at once rotates keys.
set(MANIFEST_PUBLIC_KEYS "" CACHE STRING "minisign public keys that sign the manifest (empty: not signed)")
option(START_WHEN_OFFLINE "Start the installed version when the manifest server cannot be reached" OFF)
