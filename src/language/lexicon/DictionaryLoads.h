#pragma once
// Starts the loads of the English and the Japanese pronunciation dictionaries without waiting
// for them. Each dictionary loads once per process, so starting them early (once the home
// shows) lets the first prompter open find them ready; starting them again only joins the
// load in progress or finds it done.
class ProviderContainer;

void startDictionaryLoads(ProviderContainer &container);
