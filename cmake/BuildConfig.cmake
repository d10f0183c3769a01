# Build configuration values: deployment addresses and keys are set here
# (or with -D on the command line), never in code.
set(ORATELLE_BACKEND_URL "https://backend.invalid.oratelle.app" CACHE STRING "Hosted backend base URL (must be https)")
set(ORATELLE_FALLBACK_API_HOST "api-fallback.invalid.oratelle.app" CACHE STRING "Fallback API host name")
set(ORATELLE_BACKEND_ANON_KEY "" CACHE STRING "Backend anonymous client key")
set(ORATELLE_ANALYTICS_KEY "" CACHE STRING "Product-analytics project key")
set(ORATELLE_ANALYTICS_HOST "https://analytics.invalid.oratelle.app" CACHE STRING "Product-analytics host")
set(ORATELLE_SUPPORT_EMAIL "support@oratelle.app" CACHE STRING "Support e-mail address")
set(ORATELLE_STORE_PAGE_URL "https://oratelle.app" CACHE STRING "App store page address")
set(ORATELLE_GOOGLE_CLIENT_ID "" CACHE STRING "OAuth client id of Google sign-in (installed-app flow); empty: no Google button")
set(ORATELLE_GOOGLE_CLIENT_SECRET "" CACHE STRING "OAuth client secret of Google sign-in (installed apps may have none)")
set(ORATELLE_GOOGLE_AUTH_ENDPOINT "https://accounts.google.com/o/oauth2/v2/auth" CACHE STRING "Google's authorization endpoint")
set(ORATELLE_GOOGLE_TOKEN_ENDPOINT "https://oauth2.googleapis.com/token" CACHE STRING "Google's token endpoint")
set(ORATELLE_PASSWORD_RESET_URL "https://oratelle.app/reset-password" CACHE STRING "Password-reset page of the website")
