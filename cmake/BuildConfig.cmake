# Build configuration values: deployment addresses and keys are set here
# (or with -D on the command line), never in code.
set(ORATELLE_BACKEND_URL "https://backend.invalid.oratelle.app" CACHE STRING "Hosted backend base URL (must be https)")
set(ORATELLE_FALLBACK_API_HOST "api-fallback.invalid.oratelle.app" CACHE STRING "Fallback API host name")
set(ORATELLE_BACKEND_ANON_KEY "" CACHE STRING "Backend anonymous client key")
set(ORATELLE_ANALYTICS_KEY "" CACHE STRING "Product-analytics project key")
set(ORATELLE_ANALYTICS_HOST "https://analytics.invalid.oratelle.app" CACHE STRING "Product-analytics host")
set(ORATELLE_SUPPORT_EMAIL "support@oratelle.app" CACHE STRING "Support e-mail address")
set(ORATELLE_STORE_PAGE_URL "https://oratelle.app" CACHE STRING "App store page address")
