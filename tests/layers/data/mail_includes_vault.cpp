// A mail source reaching into the vault, which the mail protocols do not link.
#include "vault/Vault.h"
