/*
 * Mirrors in memory the configuration that sherpa-onnx reads through a raw pointer, so the order,
 * type and padding of the members are the contract. The recognizer config embeds the feature and
 * model configs by value, and one pointer to it hands over the whole tree. Results come back
 * through a struct of which one field is declared, while recognizers and streams are handled by
 * pointer alone. The assertions at the end stop the build when an edit moves a checked member.
 */
#pragma once
// Our own declarations of the few sherpa-onnx C API structs we use (release 1.13.8,
// x86-64). The library copies the whole model config, so every member is declared and
// the structs are zero-filled before use; sizes and offsets are checked below.
#include <cstddef>
#include <cstdint>

extern "C" {

// Two 32-bit integers fill 8 bytes without padding, which is why model_config starts at offset 8
// in the recognizer config.
struct SherpaOnnxFeatureConfig {
    int32_t sample_rate;
    int32_t feature_dim;
};

// Members are found by offset, so one added, removed or reordered shifts those after it. Model
// families that are not used must stay declared, because they hold the later ones in place.
struct SherpaOnnxOfflineModelConfig {
    struct {
        const char *encoder, *decoder, *joiner;
    } transducer;
    const char *paraformer_model;
    const char *nemo_ctc_model;
    // Four pointers and three integers take 44 bytes, padded to 48 for pointer alignment. The
    // block therefore runs from 40 to 88, and tokens lands at 96 after tdnn_model.
    struct {
        const char *encoder, *decoder, *language, *task;
        int32_t tail_paddings, enable_token_timestamps, enable_segment_timestamps;
    } whisper;
    const char *tdnn_model;
    const char *tokens;
    int32_t num_threads;
    int32_t debug;
    const char *provider;
    const char *model_type;
    const char *modeling_unit;
    const char *bpe_vocab;
    const char *telespeech_ctc;
    // Takes 20 bytes padded to 24, so it spans 152 to 176, where moonshine begins.
    struct {
        const char *model;
        const char *language;
        int32_t use_itn;
    } sense_voice;
    struct {
        const char *preprocessor, *encoder, *uncached_decoder, *cached_decoder, *merged_decoder;
    } moonshine;
    struct {
        const char *encoder, *decoder;
    } fire_red_asr;
    const char *dolphin_model;
    const char *zipformer_ctc_model;
    struct {
        const char *encoder, *decoder, *src_lang, *tgt_lang;
        int32_t use_pnc;
    } canary;
    const char *wenet_ctc_model;
    const char *omnilingual_model;
    const char *medasr_model;
    struct {
        const char *encoder_adaptor, *llm, *embedding, *tokenizer, *system_prompt, *user_prompt;
        int32_t max_new_tokens;
        float temperature;
        float top_p;
        int32_t seed;
        const char *language;
        int32_t itn;
        const char *hotwords;
    } funasr_nano;
    const char *fire_red_asr_ctc_model;
    // The five 4-byte values end at 52, so hotwords is aligned to 56 and the block is 64 bytes
    // long: 408 + 64 = 472, the start of cohere_transcribe.
    struct {
        const char *conv_frontend, *encoder, *decoder, *tokenizer;
        int32_t max_total_len, max_new_tokens;
        float temperature, top_p;
        int32_t seed;
        const char *hotwords;
    } qwen3_asr;
    struct {
        const char *encoder, *decoder, *language;
        int32_t use_punct, use_itn;
    } cohere_transcribe;
};

struct SherpaOnnxOfflineRecognizerConfig {
    SherpaOnnxFeatureConfig feat_config;
    SherpaOnnxOfflineModelConfig model_config;
    // A pointer and a float are padded to 16 bytes, which moves decoding_method from 512 to 528.
    struct {
        const char *model;
        float scale;
    } lm_config;
    const char *decoding_method;
    int32_t max_active_paths;
    const char *hotwords_file;
    float hotwords_score;
    const char *rule_fsts;
    const char *rule_fars;
    float blank_penalty;
    struct {
        const char *dict_dir, *lexicon, *rule_fsts;
    } hr;
};

// Only the leading text field is read; the library allocates and frees the rest.
struct SherpaOnnxOfflineRecognizerResult {
    const char *text;
};

// Left incomplete on purpose: code can hold and pass pointers to these but cannot create, copy or
// measure them.
struct SherpaOnnxOfflineRecognizer;
struct SherpaOnnxOfflineStream;

} // extern "C"

// With 4-byte pointers every offset below would differ, so this is checked first and gives a
// readable message.
static_assert(sizeof(void *) == 8, "the declared layout is the 64-bit one");
static_assert(offsetof(SherpaOnnxOfflineModelConfig, tokens) == 96);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, provider) == 112);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, sense_voice) == 152);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, moonshine) == 176);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, canary) == 248);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, funasr_nano) == 312);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, qwen3_asr) == 408);
static_assert(offsetof(SherpaOnnxOfflineModelConfig, cohere_transcribe) == 472);
static_assert(sizeof(SherpaOnnxOfflineModelConfig) == 504);
// The model config adds 504 bytes from offset 8, which puts lm_config at 512. A change in the
// model struct's size therefore shows up here too.
static_assert(offsetof(SherpaOnnxOfflineRecognizerConfig, model_config) == 8);
static_assert(offsetof(SherpaOnnxOfflineRecognizerConfig, lm_config) == 512);
static_assert(offsetof(SherpaOnnxOfflineRecognizerConfig, decoding_method) == 528);
static_assert(offsetof(SherpaOnnxOfflineRecognizerConfig, hotwords_score) == 552);
static_assert(offsetof(SherpaOnnxOfflineRecognizerConfig, blank_penalty) == 576);
static_assert(offsetof(SherpaOnnxOfflineRecognizerConfig, hr) == 584);
static_assert(sizeof(SherpaOnnxOfflineRecognizerConfig) == 608);
