#!/usr/bin/python3
"""Writes tiny SenseVoice-shaped models for tests, each in a folder with tokens.txt.

  good/              decodes loud audio to "hello world" and silence to ""
  missing-metadata/  lacks the with_itn key (the library would end its process)
  bad-token/         emits a token id that tokens.txt lacks (the library aborts on decode)

The model's output rows are fixed one-hot logits: four tag frames (language, emotion,
event, text normalisation) and then the text, or blanks when every input feature is
at or below zero, which is what digital silence gives after the log-mel front end.
Run with Debian's own /usr/bin/python3 (it has python3-onnx).
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TOKENS = ["<unk>", "<s>", "</s>", "<|zh|>", "<|en|>", "<|yue|>", "<|ja|>", "<|ko|>",
          "<|nospeech|>", "<|NEUTRAL|>", "<|Speech|>", "<|Event_UNK|>", "<|withitn|>",
          "<|woitn|>", "he", "llo", "\u2581world", "\u2581sherpa", "He", "."]
ID = {t: i for i, t in enumerate(TOKENS)}
FEATURES = 560


def one_hot(ids, vocab):
    rows = np.zeros((len(ids), vocab), dtype=np.float32)
    for r, i in enumerate(ids):
        rows[r, i] = 10.0
    return rows


def metadata(drop=()):
    values = {
        "vocab_size": "20", "blank_id": "0", "lfr_window_size": "7", "lfr_window_shift": "6",
        "normalize_samples": "0", "with_itn": "14", "without_itn": "15",
        "lang_auto": "0", "lang_zh": "3", "lang_en": "4", "lang_ja": "11", "lang_ko": "12", "lang_yue": "7",
        "neg_mean": ",".join(["0"] * FEATURES), "inv_stddev": ",".join(["1"] * FEATURES),
        "comment": "tiny test model",
    }
    return {k: v for k, v in values.items() if k not in drop}


def build(text_ids, vocab, fixed_vocab_dim, drop_keys=()):
    K = len(text_ids)
    lang_ids = [ID["<|en|>"]] * 16
    for key, token in (("3", "<|zh|>"), ("4", "<|en|>"), ("11", "<|ja|>"), ("12", "<|ko|>"), ("7", "<|yue|>")):
        lang_ids[int(key)] = ID[token]
    itn_ids = [ID["<|woitn|>"]] * 16
    itn_ids[14] = ID["<|withitn|>"]

    inits = [
        numpy_helper.from_array(one_hot(text_ids, vocab), "text_table"),
        numpy_helper.from_array(one_hot(lang_ids, vocab), "lang_rows"),
        numpy_helper.from_array(one_hot(itn_ids, vocab), "itn_rows"),
        numpy_helper.from_array(one_hot([ID["<|NEUTRAL|>"]], vocab).reshape(1, 1, vocab), "emotion_row"),
        numpy_helper.from_array(one_hot([ID["<|Speech|>"]], vocab).reshape(1, 1, vocab), "speech_row"),
        numpy_helper.from_array(one_hot([ID["<|Event_UNK|>"]], vocab).reshape(1, 1, vocab), "unk_row"),
        numpy_helper.from_array(one_hot([0], vocab).reshape(1, vocab), "blank_row"),
        numpy_helper.from_array(np.array(1, dtype=np.int64), "one"),
        numpy_helper.from_array(np.array(0, dtype=np.int64), "zero"),
        numpy_helper.from_array(np.array(K - 1, dtype=np.int64), "last_row"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), "axis1"),
        numpy_helper.from_array(np.array([1, 2], dtype=np.int64), "axes12"),
        numpy_helper.from_array(np.array(0.0, dtype=np.float32), "fzero"),
    ]
    nodes = [
        helper.make_node("Shape", ["x"], ["x_shape"]),
        helper.make_node("Gather", ["x_shape", "one"], ["frames"], axis=0),
        helper.make_node("Range", ["zero", "frames", "one"], ["frame_index"]),
        helper.make_node("Min", ["frame_index", "last_row"], ["row_index"]),
        helper.make_node("Gather", ["text_table", "row_index"], ["text_rows"], axis=0),
        helper.make_node("ReduceMax", ["x"], ["x_max"], axes=[1, 2], keepdims=1),
        helper.make_node("Greater", ["x_max", "fzero"], ["loud"]),
        helper.make_node("Where", ["loud", "text_rows", "blank_row"], ["text"]),
        helper.make_node("Gather", ["lang_rows", "language"], ["lang_flat"], axis=0),
        helper.make_node("Unsqueeze", ["lang_flat", "axis1"], ["lang"]),
        helper.make_node("Mul", ["lang", "fzero"], ["lang_zero"]),
        helper.make_node("Add", ["lang_zero", "emotion_row"], ["emotion"]),
        helper.make_node("Where", ["loud", "speech_row", "unk_row"], ["event"]),
        helper.make_node("Gather", ["itn_rows", "text_norm"], ["itn_flat"], axis=0),
        helper.make_node("Unsqueeze", ["itn_flat", "axis1"], ["itn"]),
        helper.make_node("Concat", ["lang", "emotion", "event", "itn", "text"], ["logits"], axis=1),
    ]
    inputs = [
        helper.make_tensor_value_info("x", TensorProto.FLOAT, ["N", "T", FEATURES]),
        helper.make_tensor_value_info("x_length", TensorProto.INT32, ["N"]),
        helper.make_tensor_value_info("language", TensorProto.INT32, ["N"]),
        helper.make_tensor_value_info("text_norm", TensorProto.INT32, ["N"]),
    ]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT,
                                             ["N", "T4", vocab if fixed_vocab_dim else "V"])]
    graph = helper.make_graph(nodes, "sensevoice_tiny", inputs, outputs, inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], producer_name="oratelle-tests")
    model.ir_version = 8
    helper.set_model_props(model, metadata(drop_keys))
    onnx.checker.check_model(model)
    return model


def write(folder, model, tokens):
    os.makedirs(folder, exist_ok=True)
    onnx.save(model, os.path.join(folder, "model.int8.onnx"))
    with open(os.path.join(folder, "tokens.txt"), "w", encoding="utf-8") as f:
        for i, t in enumerate(tokens):
            f.write(f"{t} {i}\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sensevoice_test_model.py OUTPUT_DIR")
    out = sys.argv[1]
    hello = [ID["he"], ID["llo"], 0, ID["\u2581world"], 0]
    write(os.path.join(out, "good"), build(hello, len(TOKENS), True), TOKENS)
    write(os.path.join(out, "missing-metadata"), build(hello, len(TOKENS), True, drop_keys=("with_itn",)), TOKENS)
    # 26 logits but 20 tokens; the output's last dimension is left open so only the
    # library's decode finds out.
    write(os.path.join(out, "bad-token"), build([ID["he"], 25, 0], 26, False), TOKENS)


if __name__ == "__main__":
    main()
