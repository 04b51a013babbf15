// The formula language of skins: numbers, names, calls and the usual operators, compiled into function objects by
// the formula builders. The build generates FormulaLexer and FormulaParser (C target, tree output) from this file.
//
// Token types are fixed by FormulaVocabulary.tokens: the builders and stored data rely on the numbers, so new tokens
// go at the end. Input is 8-bit text, one character per byte; keywords are lower case and names are compared exactly.
// Error reporting and recovery are the runtime's own.

grammar Formula;

options {
    language = C;
    output = AST;
    ASTLabelType = pANTLR3_BASE_TREE;
    tokenVocab = FormulaVocabulary;
}

tokens {
    PARAM;
    NEGATE;
}

// Lowest precedence first; every binary level is a loop, so all operators are left-associative ("^" included).

expression
    : logicalExpression EOF!
    ;

logicalExpression
    : andExpression (OR^ andExpression)*
    ;

andExpression
    : equalityExpression (AND^ equalityExpression)*
    ;

equalityExpression
    : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
    ;

relationalExpression
    : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
    ;

additiveExpression
    : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
    ;

multiplicativeExpression
    : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
    ;

powerExpression
    : unaryExpression (POW^ unaryExpression)*
    ;

// One prefix operator at most, binding tighter than "^": -2^2 is (-2)^2.
unaryExpression
    : NOT^ primaryExpression
    | MINUS primaryExpression -> ^(NEGATE primaryExpression)
    | primaryExpression
    ;

primaryExpression
    : '('! logicalExpression ')'!
    | value
    ;

value
    : INTEGER
    | FLOAT
    | DATETIME
    | BOOLEAN
    | STRING
    | function
    | parameter
    ;

parameter
    : IDENT -> ^(PARAM IDENT)
    ;

function
    : IDENT^ '('! (logicalExpression (','! logicalExpression)*)? ')'!
    ;

// Lexer rules; where two match the same characters the earlier one wins ("or" is OR, "order" an IDENT).

OR          : '||' | 'or';
AND         : '&&' | 'and';
EQUALS      : '=' | '==';
NOTEQUALS   : '!=' | '<>';
LTH         : '<';
LTEQ        : '<=';
GT          : '>';
GTEQ        : '>=';
PLUS        : '+';
MINUS       : '-';
MULT        : '*';
DIV         : '/';
MOD         : '%';
POW         : '^';
NOT         : '!' | 'not';

// Any byte from 32 up but the apostrophe and the backslash, or an escape.
STRING
    : '\'' (EscapeSequence | ' '..'&' | '('..'[' | ']'..'\u00FF')* '\''
    ;

INTEGER     : '0'..'9'+;
FLOAT       : '0'..'9'* '.' '0'..'9'+;
DATETIME    : '#' (~'#')* '#';
BOOLEAN     : 'true' | 'false';

IDENT
    : ('a'..'z' | 'A'..'Z' | '_' | '$') ('a'..'z' | 'A'..'Z' | '_' | '$' | '0'..'9' | '.')*
    ;

fragment EscapeSequence
    : '\\' ('\'' | '\\' | 'n' | 'r' | 't' | UnicodeEscape)
    ;

fragment UnicodeEscape
    : 'u' HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigit
    : '0'..'9' | 'A'..'F' | 'a'..'f'
    ;

// One whitespace character per token, out of the parser's sight.
WS
    : (' ' | '\t' | '\n' | '\f' | '\r') { $channel = HIDDEN; }
    ;
