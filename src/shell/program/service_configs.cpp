#include "shell/program/service_configs.hpp"

namespace brisvane::shell {

riot::RiotConfig riot_config(const Settings& settings) {
  return {settings.riot_api_url_template, settings.riot_developer_portal_url,
          cloud_config(settings).docstore, settings.companion_base_url};
}

account::CloudConfig cloud_config(const Settings& settings) {
  return {{settings.identity_base_url, settings.token_base_url, settings.web_api_key},
          {settings.docstore_base_url, settings.project_id, settings.web_api_key},
          settings.companion_base_url};
}

account::GoogleSignInConfig google_sign_in_config(const Settings& settings) {
  account::GoogleSignInConfig config;
  config.authorize_url = settings.oauth_authorize_base_url;
  config.client_id = settings.oauth_client_id;
  config.provider_id = settings.google_provider_id;
  config.redirect_port = static_cast<std::uint16_t>(settings.oauth_redirect_port);
  return config;
}

}  // namespace brisvane::shell
